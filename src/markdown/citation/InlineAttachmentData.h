#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace vontel::markdown {

enum class AttachmentType { citation };

QString rawValue(AttachmentType type);

// A citation's data, carried as JSON inside the pill attachment.
struct InlineAttachmentData {
    AttachmentType type = AttachmentType::citation;
    QString title;
    QString accessibilityLabel;
    QUrl url;

    bool operator==(const InlineAttachmentData& other) const = default;

    // {"type", "title", "accessibilityLabel", "url"}; the URL in its absolute, encoded form.
    QByteArray toJson() const;
    // All four members are required; a type other than "citation" or a malformed URL fails.
    static std::optional<InlineAttachmentData> fromJson(const QByteArray& json);
};

}  // namespace vontel::markdown
