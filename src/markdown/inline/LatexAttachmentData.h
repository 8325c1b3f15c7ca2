#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace vontel::markdown {

// The payload of an inline formula attachment: the formula without delimiters, the point size of
// the surrounding text and its colour for each appearance as "#RRGGBB" (or "#AARRGGBB"), and the
// formula as the model wrote it where the typesetter needed it adapted.
struct LatexAttachmentData {
    QString latex;
    double fontSize = 0;
    QString lightTextColor;
    QString darkTextColor;
    // Absent where it is `latex` itself.
    std::optional<QString> writtenLatex;

    const QString& written() const { return writtenLatex ? *writtenLatex : latex; }

    bool operator==(const LatexAttachmentData&) const = default;

    // {"latex", "fontSize", "lightTextColor", "darkTextColor"} and "writtenLatex" when present;
    // UTF-8; nothing when the size is no finite number, which JSON cannot carry.
    std::optional<QByteArray> toJson() const;
    // The first four members are required with their types, "writtenLatex" is a text when present;
    // anything else is rejected as a whole.
    static std::optional<LatexAttachmentData> fromJson(const QByteArray& json);
};

}  // namespace vontel::markdown
