// The math typesetter in the gallery: a sheet of formulas as models write them, drawn straight
// from their display trees.
#include "Gallery.h"

#include "math/render/MTFont.h"
#include "math/render/MTMathUILabel.h"
#include "math/render/internal/MTTypesetter.h"
#include "math/lib/MTMathListBuilder.h"

#include <QPainter>
#include <QWidget>

using namespace vontel::math;

namespace {

// Typesets a fixed list of formulas and paints them one under another, and shows single formulas
// in an MTMathUILabel. FormulaSheet parses and lays out once, in its constructor; sizeHint() and
// paintEvent() then walk the same rows with the same gap, so the reported size matches what is
// drawn. label() sets up one label per variant: "error" and "source" use formulas of their own and
// return early, while the others share one formula and change a single aspect of it.
const char* const kSheetFormulas[] = {
    "x^2 + y^2 = z^2",
    "e^{i\\pi} + 1 = 0",
    "a_i^2 + b_{jk} - c_{n+1}^{2m}",
    "f(x) = \\alpha x + \\beta, \\quad x \\in \\mathbb{R}",
    "\\mathbf{v} \\cdot \\mathbf{w} = \\sum v_i w_i",
    "\\text{if } x > 0 \\text{ then } |x| = x",
    "\\mathcal{L} \\ne \\mathfrak{g} \\le \\mathtt{mono}",
    "\\color{#d03030}{\\nabla} \\times \\vec{E} = -\\frac{\\partial B}{\\partial t}",
    "\\sqrt{b^2 - 4ac} \\quad \\int_0^1 x\\,dx \\quad \\left( \\frac{a}{b} \\right)",
    "\\sqrt[3]{x+1} \\quad \\lim_{n \\to \\infty} \\left(1 + \\frac{1}{n}\\right)^n = e \\quad \\binom{n}{k}",
    "\\Bigg( \\bigg[ \\Big\\{ \\big( x \\big) \\Big\\} \\bigg] \\Bigg) \\quad \\overline{AB} \\quad \\underline{cd}",
    "\\hat{x} + \\tilde{y} + \\widehat{xyz} + \\bar{z}^2 \\quad \\overbrace{a+b+c}^{3} \\quad A \\overset{f}{\\to} B \\quad \\underbrace{x+y}_{n}",
    "\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix} \\begin{bmatrix} 1 & 0 & 0 \\\\ 0 & 1 & 0 \\end{bmatrix}",
    "|x| = \\begin{cases} x & x \\ge 0 \\\\ -x & \\text{otherwise} \\end{cases}",
    "\\prod_{p} \\frac{1}{1-p^{-s}} = \\sum_{n=1}^{\\infty} \\frac{1}{n^s} \\quad \\oint_C \\vec{F} \\cdot d\\vec{r}",
};

// Each formula takes two neighbouring rows, display style first and text style second, so the 15
// formulas above give 30 entries.
class FormulaSheet : public QWidget {
public:
    explicit FormulaSheet(bool dark) : m_dark(dark) {
        const MTFontPtr font = MTFontManager::fontManager().defaultFont();
        for (const char* latex : kSheetFormulas)
            for (MTLineStyle style : {MTLineStyle::Display, MTLineStyle::Text}) {
                auto list = MTMathListBuilder::buildFromString(QString::fromUtf8(latex));
                // The result is stored even when it is null. That is why sizeHint() and
                // paintEvent() test each row before they use it.
                m_rows.push_back(MTTypesetter::createLineForMathList(list, font, style));
            }
    }
    // Each row adds its own height and a gap; the inset counts twice across but once down, as half
    // of it lies above the rows and half below. Rows 20 and 30 high give 20 + 10 + 30 + 10 + 16 =
    // 86.
    QSize sizeHint() const override {
        double height = 0;
        double width = 0;
        for (const auto& row : m_rows)
            if (row) {
                height += row->ascent() + row->descent() + kRowGap;
                width = std::max(width, row->width());
            }
        return {int(width) + 2 * kInset, int(height) + kInset};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_dark ? QColor(0xee, 0xee, 0xec) : QColor(0x21, 0x20, 0x1c);
        const QColor guide = m_dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 30);
        // Starts half an inset down, which matches the single inset that sizeHint() adds to the
        // height.
        double y = kInset / 2.0;
        for (const auto& row : m_rows) {
            if (!row)
                continue;
            // Between rows y is the top of the next one; here it moves to the baseline, from which
            // the row is drawn. With a top of 8, an ascent of 14 and a descent of 6, the baseline
            // is 22, the box runs from 8 to 28, and the next top is 38.
            y += row->ascent();
            // The measured box, so a reviewer sees what the layout claims.
            painter.fillRect(QRectF(kInset, y - row->ascent(), row->width(), row->ascent() + row->descent()), guide);
            // Without the save and restore the translations would add up, and each row would land
            // further from its box.
            painter.save();
            painter.translate(kInset, y);
            row->setTextColor(ink);
            row->draw(painter);
            painter.restore();
            y += row->descent() + kRowGap;
        }
    }

private:
    static constexpr int kInset = 16;
    static constexpr double kRowGap = 10;
    bool m_dark;
    std::vector<MTMathListDisplayPtr> m_rows;
};

QWidget* label(const vontel::gallery::SceneState& state) {
    auto* label = new MTMathUILabel;
    label->setTextColor(state.isDark() ? QColor(0xee, 0xee, 0xec) : QColor(0x21, 0x20, 0x1c));
    if (state.variant == QLatin1String("error")) {
        // The unknown command makes the parse fail, which gives the label an error to show. The
        // minimum size keeps room for it.
        label->setLatex(QStringLiteral("\\frac{1}{\\badcommand}"));
        label->setMinimumSize(320, 40);
        return label;
    }
    if (state.variant == QLatin1String("source")) {
        // With inline errors off, as the Markdown views use it: the source instead of nothing.
        label->setDisplayErrorInline(false);
        label->setLatex(QStringLiteral("\\lVert x \\rVert_2 \\le \\frac{1}{2}"));
        return label;
    }
    // Shared by the remaining variants. "display" changes nothing further, so it shows the label's
    // defaults.
    label->setLatex(QStringLiteral("\\int_0^\\infty e^{-x^2}\\,dx = \\frac{\\sqrt{\\pi}}{2}"));
    if (state.variant == QLatin1String("text"))
        label->setLabelMode(1);
    if (state.variant == QLatin1String("centred")) {
        label->setContentInsets({8, 8, 8, 8});
        label->setTextAlignment(1);
        // The hint is read after the formula and the insets are set, since it depends on both. The
        // extra 120 by 20 leaves spare room, without which the alignment would not be visible.
        label->setMinimumSize(label->sizeHint() + QSize(120, 20));
    }
    if (state.variant == QLatin1String("large"))
        label->setFontSize(32);
    return label;
}

} // namespace

VONTEL_GALLERY_SCENES(math) {
    scenes.add({.name = "formula-sheet",
                .build = [](const vontel::gallery::SceneState& state) { return new FormulaSheet(state.isDark()); }});
    scenes.add({.name = "label", .variants = {"display", "text", "centred", "large", "error", "source"}, .build = label});
}
