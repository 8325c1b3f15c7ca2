#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vontel::markdown {

// The payload of an inline formula attachment: the formula without delimiters, the point size of
// the surrounding text and its colour for each appearance as "#RRGGBB" (or "#AARRGGBB").
struct LatexAttachmentData {
    QString latex;
    double fontSize = 0;
    QString lightTextColor;
    QString darkTextColor;

    bool operator==(const LatexAttachmentData&) const = default;

    // {"latex", "fontSize", "lightTextColor", "darkTextColor"}, UTF-8; nothing when the size is no
    // finite number, which JSON cannot carry.
    std::optional<QByteArray> toJson() const;
    // All four members are required with their types; anything else is rejected as a whole.
    static std::optional<LatexAttachmentData> fromJson(const QByteArray& json);
};

}  // namespace vontel::markdown
