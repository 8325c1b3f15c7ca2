/*
 * Lays attributed text out with QTextLayout and draws it either whole or, during a fade, glyph by
 * glyph. Painting, measuring and glyph counting share the one layout held by layoutAt(), which
 * rebuilds it when another width is asked for. The first show event may set m_fadeStart; while it
 * is set, a frame callback repaints the view and paintEvent() gives each glyph its own opacity.
 * Once the time is up, advanceFade() clears m_fadeStart and painting returns to a single draw of
 * the layout.
 */
#include "markdown/transition/FadeInTextView.h"

#include "markdown/ui/paragraph/CjkFonts.h"
#include "markdown/ui/FrameTick.h"
#include "platform/Appearance.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vontel::markdown {

namespace {

// Laid out without a width of its own, the text takes one line as long as it needs.
constexpr qreal kUnlimitedWidth = 1e6;

AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

// Each glyph of a run on its own, with its position, in the order the run holds them.
template <typename Draw>
void forEachGlyph(const QList<QGlyphRun>& runs, Draw draw) {
    for (const QGlyphRun& run : runs) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size() && i < positions.size(); ++i) {
            // Copying the run carries its font and decorations over; only the glyph and its
            // position are replaced.
            QGlyphRun single = run;
            single.setGlyphIndexes({indexes.at(i)});
            single.setPositions({positions.at(i)});
            draw(single);
        }
    }
}

}  // namespace

FadeInTextView::FadeInTextView(const MarkdownContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Colours are resolved into the layout's formats, so a change of appearance has to drop the
    // layout. The ideal size and the character count do not depend on colour and stay.
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] {
        m_layoutWidth.reset();
        update();
    });
}

FadeInTextView::~FadeInTextView() = default;

void FadeInTextView::setText(const AttributedString& text, const Color& color) {
    if (text == m_text && color == m_color)
        return;
    m_text = text;
    m_color = color;
    // The glyph count is not reset here, because layoutAt() clears it when it rebuilds.
    m_layoutWidth.reset();
    m_idealSize.reset();
    m_characterCount.reset();
    updateGeometry();
    update();
}

// Returns the cached layout when the width matches exactly, else builds a new one in its place. A
// caller must not keep the reference across a call for another width, since the rebuild destroys
// the layout it refers to.
QTextLayout& FadeInTextView::layoutAt(qreal width) const {
    if (m_layout && m_layoutWidth == width)
        return *m_layout;
    m_glyphCount.reset();
    // Each replacement below swaps one character for one, so the runs' starts and lengths still
    // fit the string.
    QString string = m_text.string();
    // A line feed would end the paragraph; inside one layout it is a line separator.
    string.replace(QLatin1Char('\n'), QChar::LineSeparator);
    string.replace(QLatin1Char('\r'), QChar::LineSeparator);
    m_layout = std::make_unique<QTextLayout>(string);
    const AppAppearance appearance = currentAppearance();
    QList<QTextLayout::FormatRange> formats;
    for (const AttributedString::Run& run : m_text.runs()) {
        QTextCharFormat format;
        QFont runFont = withCjkFallback(run.attributes().font.value_or(font()));
        if (run.attributes().kern)
            runFont.setLetterSpacing(QFont::AbsoluteSpacing, *run.attributes().kern);
        if (run.attributes().strikethroughStyle && *run.attributes().strikethroughStyle != 0)
            runFont.setStrikeOut(true);
        // FontPropertiesAll writes every property of the run's font, so none is left to be filled
        // in from the layout's own font.
        format.setFont(runFont, QTextCharFormat::FontPropertiesAll);
        format.setForeground(run.attributes().foregroundColor ? run.attributes().foregroundColor->resolved(appearance)
                                                            : m_color.resolved(appearance));
        formats.append({int(run.start), int(run.length), format});
    }
    // constFirst() needs a run to exist, hence the test for empty text before it.
    m_layout->setFont(withCjkFallback(m_text.isEmpty() ? font() : m_text.runs().constFirst().attributes().font.value_or(font())));
    m_layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    m_layout->setTextOption(option);
    m_layout->beginLayout();
    qreal y = 0;
    while (true) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        // The width comes first: it decides how much text the line takes, and with it the height
        // that places the next line.
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    m_layoutWidth = width;
    return *m_layout;
}

QSizeF FadeInTextView::sizeAt(qreal width) const {
    // The negated test turns away NaN as well as zero and negative widths.
    if (m_text.isEmpty() || !(width > 0))
        return {0, 0};
    const QTextLayout& layout = layoutAt(width);
    qreal used = 0;
    qreal height = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        used = std::max(used, layout.lineAt(i).naturalTextWidth());
        // Each line overwrites the height, so the last line's bottom edge remains. Rounding up
        // keeps that line from being clipped: two lines of 18.4 end at 36.8 and give 37.
        height = layout.lineAt(i).y() + layout.lineAt(i).height();
    }
    return {std::ceil(used), std::ceil(height)};
}

QSizeF FadeInTextView::idealSize() const {
    // Measuring here replaces the layout held for painting, so the result is kept until the text
    // changes; otherwise each size hint could cost two layouts.
    if (!m_idealSize)
        m_idealSize = sizeAt(kUnlimitedWidth);
    return *m_idealSize;
}

qreal FadeInTextView::firstBaseline(std::optional<qreal> width) const {
    const QTextLayout& layout = layoutAt(width.value_or(qreal(this->width())));
    if (layout.lineCount() < 1)
        return QFontMetricsF(withCjkFallback(font())).ascent();
    const QTextLine line = layout.lineAt(0);
    return line.y() + line.ascent();
}

int FadeInTextView::heightForWidth(int width) const {
    return int(std::ceil(sizeAt(width).height()));
}

QSize FadeInTextView::sizeHint() const {
    const QSizeF ideal = idealSize();
    return {int(std::ceil(ideal.width())), int(std::ceil(ideal.height()))};
}

int FadeInTextView::characterCount() const {
    if (m_characterCount)
        return *m_characterCount;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text.string());
    int count = 0;
    // The finder starts at 0, so each boundary it reaches ends one cluster; a letter with a
    // combining accent counts once.
    while (finder.toNextBoundary() != -1)
        ++count;
    m_characterCount = count;
    return count;
}

int FadeInTextView::glyphCount() const {
    if (m_text.isEmpty())
        return 0;
    // This call must come before m_glyphCount is read, because a rebuild clears a count that
    // belongs to the old layout. A view without a width yet is counted on unlimited lines.
    const QTextLayout& layout = layoutAt(width() > 0 ? width() : kUnlimitedWidth);
    if (m_glyphCount)
        return *m_glyphCount;
    int count = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        for (const QGlyphRun& run : layout.lineAt(i).glyphRuns())
            count += int(run.glyphIndexes().size());
    }
    m_glyphCount = count;
    return count;
}

FadeInTransitionConfig FadeInTextView::config() const {
    return {FadeInTransitionConfig::VariableDuration{characterCount(), kGlyphDelay, kGlyphDuration}};
}

double FadeInTextView::elapsed() const {
    // Without a fade the time is infinite, which is past any total duration, so opacities come out
    // as 1.
    return m_fadeStart ? m_context.clock->now() - *m_fadeStart : std::numeric_limits<double>::infinity();
}

std::vector<double> FadeInTextView::glyphOpacities() const {
    const int glyphs = glyphCount();
    std::vector<double> result(size_t(glyphs), 1.0);
    if (!m_fadeStart)
        return result;
    const FadeInTransitionConfig fade = config();
    const double time = elapsed();
    for (int i = 0; i < glyphs; ++i)
        result[size_t(i)] = fade.opacity(time, i, glyphs);
    return result;
}

void FadeInTextView::advanceFade() {
    // The start is cleared before the final update(), so that repaint already draws the whole
    // layout at full opacity.
    if (m_fadeStart && elapsed() >= config().totalDuration(glyphCount())) {
        m_fadeStart.reset();
        FrameTick::shared().remove(this);
    }
    update();
}

void FadeInTextView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    // Set whether or not a fade follows, so neither showing the view again nor a later
    // setFadesIn(true) starts one.
    m_appeared = true;
    if (m_fadesIn && !platform::AppearanceValue::reduceMotion()) {
        m_fadeStart = m_context.clock->now();
        // The callback's result is read after advanceFade(), so it is false on the very frame that
        // ends the fade.
        FrameTick::shared().add(this, [this] {
            advanceFade();
            return isFading();
        }, this);
    }
}

void FadeInTextView::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    const QTextLayout& layout = layoutAt(width());
    if (!m_fadeStart) {
        layout.draw(&painter, QPointF(0, 0));
        return;
    }
    const int glyphs = glyphCount();
    const FadeInTransitionConfig fade = config();
    const double time = elapsed();
    const AppAppearance appearance = currentAppearance();
    // Counts on across runs and lines, so the delay follows a glyph's place in the whole text:
    // after a first line of 5 glyphs, the second line begins with index 5, which starts at 0.1 s.
    int index = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Run by run, so each glyph takes its run's colour.
        for (const AttributedString::Run& run : m_text.runs()) {
            const QColor color = run.attributes().foregroundColor ? run.attributes().foregroundColor->resolved(appearance)
                                                                : m_color.resolved(appearance);
            painter.setPen(color);
            // A text run can span several lines; this asks for only the part on the current line,
            // and a run that lies elsewhere gives no glyphs.
            forEachGlyph(line.glyphRuns(int(run.start), int(run.length)), [&](const QGlyphRun& glyph) {
                painter.setOpacity(fade.opacity(time, index++, glyphs));
                // The glyph positions already include the line's place in the layout, so the
                // origin stays at (0, 0).
                painter.drawGlyphRun(QPointF(0, 0), glyph);
            });
        }
    }
}

}  // namespace vontel::markdown
