#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace vontel::markdown {

class ParagraphView;

// Sizes and draws a paragraph's inline attachments: formulas through the shared formula
// typesetter, citation pills as their images. Both fade with the characters they stand for.
class ParagraphObjectHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit ParagraphObjectHandler(const ParagraphView* view) : m_view(view) {}

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

private:
    const ParagraphView* m_view;
};

}  // namespace vontel::markdown
