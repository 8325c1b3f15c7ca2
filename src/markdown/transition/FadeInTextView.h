#pragma once

#include "markdown/models/AttributedString.h"
#include "markdown/style/Color.h"
#include "markdown/transition/FadeInTextTransition.h"
#include "markdown/ui/MarkdownContext.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QTextLayout;

namespace vontel::markdown {

// Attributed text shown as plain, wrapping text whose glyphs fade in one after another the first
// time the view comes on screen (when the configuration animates text and the desktop does not
// reduce motion); the glyphs are drawn one by one from the laid-out glyph runs, line after line.
// The fade runs once per view: text that changes afterwards shows at once. Runs without a colour
// of their own take the view's colour. Main thread only.
class FadeInTextView : public QWidget {
    Q_OBJECT

public:
    // What the table's cells use: 0.02 s between the starts of neighbouring glyphs, 0.2 s each.
    static constexpr double kGlyphDelay = 0.02;
    static constexpr double kGlyphDuration = 0.2;

    FadeInTextView(const MarkdownContext& context, QWidget* parent = nullptr);
    ~FadeInTextView() override;

    void setText(const AttributedString& text, const Color& color);
    const AttributedString& text() const { return m_text; }
    // Whether the first appearance fades (set before the view is first shown).
    void setFadesIn(bool fadesIn) { m_fadesIn = fadesIn; }

    // The text on one line (explicit line breaks kept).
    QSizeF idealSize() const;
    QSizeF sizeAt(qreal width) const;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }
    // The baseline of the first line at a width (the view's own by default), from the top.
    qreal firstBaseline(std::optional<qreal> width = std::nullopt) const;

    // Characters (grapheme clusters) of the text, and glyphs of its layout at the view's width.
    int characterCount() const;
    int glyphCount() const;
    FadeInTransitionConfig config() const;
    bool isFading() const { return m_fadeStart.has_value(); }
    // The opacity of every glyph now, in drawing order; all 1 once the fade has ended.
    std::vector<double> glyphOpacities() const;
    // One frame: repaints the view and ends the fade once its time is up.
    void advanceFade();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QTextLayout& layoutAt(qreal width) const;
    double elapsed() const;

    const MarkdownContext& m_context;
    AttributedString m_text;
    Color m_color;
    bool m_fadesIn = false;
    bool m_appeared = false;
    std::optional<double> m_fadeStart;

    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable std::optional<qreal> m_layoutWidth;
    // Counted once per text and layout, not at every frame.
    mutable std::optional<int> m_characterCount;
    mutable std::optional<int> m_glyphCount;
    mutable std::optional<QSizeF> m_idealSize;
};

}  // namespace vontel::markdown
