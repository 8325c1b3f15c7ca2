/*
 * Draws a citation title as a rounded pill and keeps the result. make() encodes the data and the
 * constructor reads it back from that payload. size() and the drawing behind image() both take the
 * title found there through pillSize(), so the size reported agrees with the pill drawn. The two
 * drawn images and the assigned one are guarded by m_cacheLock.
 */
#include "markdown/citation/InlineCitationAttachment.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <cmath>

namespace vontel::markdown {

InlineCitationAttachment::InlineCitationAttachment(const QByteArray& payload, const CitationConfig& config)
    : TextAttachment(payload, QString::fromLatin1(kUrlType)),
      m_citationData(InlineAttachmentData::fromJson(payload)),
      m_font(config.font),
      m_textColor(config.textColor),
      m_backgroundColor(config.backgroundColor) {}

std::shared_ptr<InlineCitationAttachment> InlineCitationAttachment::make(const InlineAttachmentData& data,
                                                                         const CitationConfig& config) {
    const QByteArray payload = data.toJson();
    if (payload.isEmpty())
        return nullptr;
    return std::make_shared<InlineCitationAttachment>(payload, config);
}

QSizeF InlineCitationAttachment::pillSize(const QString& title, const QFont& font) {
    const QFontMetricsF metrics(font);
    // Rounding up leaves the text its full measured room: an advance of 41.3 and a height of 12.2
    // give 42 + 8 by 13 + 4, a pill of 50 by 17.
    return {std::ceil(metrics.horizontalAdvance(title)) + 2 * kHorizontalPadding,
            std::ceil(metrics.height()) + 2 * kVerticalPadding};
}

QSizeF InlineCitationAttachment::size() const {
    return m_citationData ? pillSize(m_citationData->title, m_font) : QSizeF();
}

QImage InlineCitationAttachment::renderCitationImage(const QString& title, const QFont& font, const QColor& textColor,
                                                     const QColor& backgroundColor, qreal devicePixelRatio) {
    const QSizeF size = pillSize(title, font);
    // The buffer is in device pixels, 100 by 34 for a 50 by 17 pill at ratio 2. With the ratio set
    // before the painter opens, the drawing below keeps to pill coordinates.
    QImage image((size * devicePixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, which would show at the corners outside the rounded
    // path.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(QPointF(0, 0), size), kCornerRadius, kCornerRadius);
    painter.fillPath(pill, backgroundColor);
    painter.setFont(font);
    painter.setPen(textColor);
    const QRectF textRect(kHorizontalPadding, kVerticalPadding, size.width() - 2 * kHorizontalPadding,
                          size.height() - 2 * kVerticalPadding);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    return image;
}

QImage InlineCitationAttachment::image(qreal devicePixelRatio) const {
    std::lock_guard lock(m_cacheLock);
    if (!m_assigned.isNull())
        return m_assigned;
    if (!m_citationData)
        return {};
    const AppAppearance appearance = AppAppearanceValue::current();
    QImage& cached = appearance == AppAppearance::dark ? m_dark : m_light;
    const bool onMainThread = QCoreApplication::instance() != nullptr &&
                              QThread::currentThread() == QCoreApplication::instance()->thread();
    // Each appearance keeps one picture, so asking for another ratio replaces it. Off the main
    // thread the cached picture is returned as it is, which may be null or of an earlier ratio.
    if (onMainThread && (cached.isNull() || !qFuzzyCompare(cached.devicePixelRatio(), devicePixelRatio))) {
        cached = renderCitationImage(m_citationData->title, m_font, m_textColor.resolved(appearance),
                                     m_backgroundColor.resolved(appearance), devicePixelRatio);
    }
    return cached;
}

// Assigning a null image brings the drawn pills back into use, as image() tests for null.
void InlineCitationAttachment::setImage(const QImage& image) {
    std::lock_guard lock(m_cacheLock);
    m_assigned = image;
}

// Cached and assigned images take no part in the comparison.
bool InlineCitationAttachment::isEqual(const TextAttachment& other) const {
    const auto* citation = dynamic_cast<const InlineCitationAttachment*>(&other);
    return citation != nullptr && TextAttachment::isEqual(other) && m_font == citation->m_font &&
           m_textColor == citation->m_textColor && m_backgroundColor == citation->m_backgroundColor;
}

}  // namespace vontel::markdown
