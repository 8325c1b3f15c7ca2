#pragma once

#include "widgets/theme/Color.h"

#include <QWidget>

class QTextLayout;

namespace vontel::panel {

// Wrapping plain text in a theme colour at an opacity, optionally with extra room between its
// lines (the tip's text, which a label cannot space). Never truncated: its height follows its
// width, and a word longer than a line breaks instead of running out of sight. Its line breaks
// ("\n", "\r\n", "\r") start new lines. Main thread.
class SpacedText : public QWidget {
    Q_OBJECT
public:
    SpacedText(const QString& text, const QFont& font, widgets::Color color, qreal opacity, qreal lineSpacing,
               QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Leading by default; lines may be centred.
    void setAlignment(Qt::Alignment alignment);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Lays the text out in `layout` for a width; returns the height it takes.
    qreal layOut(QTextLayout& layout, qreal width) const;

    QString m_text;
    // The text as laid out: every line break a line separator, which the layout breaks at.
    QString m_shownText;
    widgets::Color m_color;
    qreal m_opacity;
    qreal m_lineSpacing;
    Qt::Alignment m_alignment = Qt::AlignLeading;
};

} // namespace vontel::panel
