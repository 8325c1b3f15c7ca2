#pragma once

#include "markdown/citation/CitationConfig.h"
#include "markdown/citation/InlineAttachmentData.h"
#include "markdown/models/TextAttachment.h"
#include "markdown/utilities/AppAppearance.h"

#include <QFont>
#include <QImage>
#include <QSizeF>

#include <memory>
#include <mutex>
#include <optional>

namespace vontel::markdown {

// A citation shown as a small rounded pill with the citation's title. Made on the parse thread
// from the JSON payload; the pill images are drawn on the main thread on first request, once per
// appearance and pixel ratio, and kept. Which one is shown follows the process-wide appearance.
class InlineCitationAttachment final : public TextAttachment {
public:
    static constexpr qreal kHorizontalPadding = 4;
    static constexpr qreal kVerticalPadding = 2;
    static constexpr qreal kCornerRadius = 6;

    // Never fails: an unreadable payload gives an attachment without data and without images.
    InlineCitationAttachment(const QByteArray& payload, const CitationConfig& config);
    // Nothing when the data cannot be encoded.
    static std::shared_ptr<InlineCitationAttachment> make(const InlineAttachmentData& data,
                                                          const CitationConfig& config);

    const std::optional<InlineAttachmentData>& citationData() const { return m_citationData; }
    const QFont& font() const { return m_font; }
    const Color& textColor() const { return m_textColor; }
    const Color& backgroundColor() const { return m_backgroundColor; }

    // The pill's size in points; empty without citation data.
    QSizeF size() const;
    // Draws on the main thread only; elsewhere it answers what is already drawn. An image set with setImage() wins in every appearance; without citation
    // data and without a set image the result is null.
    QImage image(qreal devicePixelRatio = 1.0) const;
    void setImage(const QImage& image);

    bool isEqual(const TextAttachment& other) const override;

    static QSizeF pillSize(const QString& title, const QFont& font);
    static QImage renderCitationImage(const QString& title, const QFont& font, const QColor& textColor,
                                      const QColor& backgroundColor, qreal devicePixelRatio);

private:
    std::optional<InlineAttachmentData> m_citationData;
    QFont m_font;
    Color m_textColor;
    Color m_backgroundColor;

    mutable std::mutex m_cacheLock;
    mutable QImage m_light;
    mutable QImage m_dark;
    QImage m_assigned;
};

}  // namespace vontel::markdown
