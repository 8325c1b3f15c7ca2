#pragma once

// MTMathUILabel: a widget that shows one LaTeX formula. Setting the LaTeX parses it; layout
// typesets it and places it inside the widget (baseline measured upwards from the bottom edge);
// painting draws it. A formula that does not parse shows its error in red when inline errors are
// on; with them off it shows its source instead (with delimiters, in a fixed-pitch font of the
// label's size and colour) and is sized to it, and the error is logged. Main thread only.

#include "math/lib/MTMathList.h"
#include "math/lib/MTParseError.h"
#include "math/render/MTDisplay.h"
#include "math/render/MTFont.h"

#include <QLabel>
#include <QWidget>

#include <optional>

namespace vontel::math {

// The plain text field that shows a parse error.
class MTLabel : public QLabel {
public:
    explicit MTLabel(QWidget* parent = nullptr);

    QString text() const { return QLabel::text(); }
    void setText(const QString& text) { QLabel::setText(text); }
};

struct MTEdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const MTEdgeInsets&, const MTEdgeInsets&) = default;
};

enum class MTMathUILabelMode : quint32 { Display = 0, Text = 1 };
enum class MTTextAlignment : quint32 { Left = 0, Center = 1, Right = 2 };

class MTMathUILabel : public QWidget {
public:
    explicit MTMathUILabel(QWidget* parent = nullptr);

    const QString& latex() const { return m_latex; }
    void setLatex(const QString& latex);
    const MTMathListPtr& mathList() const { return m_mathList; }
    void setMathList(const MTMathListPtr& mathList);
    const std::optional<MTParseError>& error() const { return m_error; }

    bool displayErrorInline() const { return m_displayErrorInline; }
    // Takes effect with the next setLatex.
    void setDisplayErrorInline(bool displayErrorInline) { m_displayErrorInline = displayErrorInline; }

    // Null when the math font could not be loaded: the label then draws nothing.
    const MTFontPtr& font() const { return m_font; }
    // A null font is ignored (and logged): the label keeps the font it has.
    void setFont(const MTFontPtr& font);
    double fontSize() const { return m_fontSize; }
    void setFontSize(double fontSize);
    const QColor& textColor() const { return m_textColor; }
    // An invalid colour is ignored.
    void setTextColor(const QColor& color);
    const MTEdgeInsets& contentInsets() const { return m_contentInsets; }
    void setContentInsets(const MTEdgeInsets& insets);
    quint32 labelMode() const { return m_labelMode; }
    void setLabelMode(quint32 mode);
    quint32 textAlignment() const { return m_textAlignment; }
    void setTextAlignment(quint32 alignment);

    // The formula as laid out by the last layout.
    const MTMathListDisplayPtr& displayList() const { return m_displayList; }
    MTLineStyle currentStyle() const;

    QSizeF sizeThatFits(const QSizeF& size) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Lays the formula out in the current bounds now (normally done before painting).
    void layoutSubviews();
    const MTLabel& errorLabel() const { return *m_errorLabel; }
    // The source shown for a formula that does not parse while inline errors are off; else empty.
    const QString& shownSource() const { return m_shownSource; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setNeedsLayout();
    // The formula typeset for the current list, font and style; kept until one of them changes, so
    // size queries and layout typeset once.
    MTMathListDisplayPtr typesetDisplay() const;
    // Where content of this width starts, by the alignment and the insets.
    double alignedX(double contentWidth) const;
    QFont sourceFont() const;
    QSizeF sourceSize() const;

    QString m_latex;
    MTMathListPtr m_mathList;
    std::optional<MTParseError> m_error;
    QString m_shownSource;
    bool m_displayErrorInline = true;
    MTFontPtr m_font;
    double m_fontSize = MTFontManager::kDefaultFontSize;
    QColor m_textColor = Qt::black;
    MTEdgeInsets m_contentInsets;
    quint32 m_labelMode = 0;
    quint32 m_textAlignment = 0;
    MTMathListDisplayPtr m_displayList;
    mutable MTMathListDisplayPtr m_typeset;
    mutable bool m_typesetValid = false;
    bool m_needsLayout = true;
    MTLabel* m_errorLabel;
};

} // namespace vontel::math
