#pragma once

#include <QByteArray>
#include <QString>

namespace vontel::markdown {

// An object embedded in attributed text at one U+FFFC character: a payload and its file type,
// which tells the kinds apart (inline formulas carry generic data, citation pills a URL type).
// Built on the parse thread, shared with the main thread, never changed in content afterwards.
class TextAttachment {
public:
    static constexpr QChar kCharacter = QChar(0xFFFC);
    static constexpr const char* kGenericDataType = "public.data";
    static constexpr const char* kUrlType = "public.url";

    TextAttachment(QByteArray contents, QString fileType)
        : m_contents(std::move(contents)), m_fileType(std::move(fileType)) {}
    virtual ~TextAttachment() = default;
    TextAttachment(const TextAttachment&) = delete;
    TextAttachment& operator=(const TextAttachment&) = delete;

    const QByteArray& contents() const { return m_contents; }
    const QString& fileType() const { return m_fileType; }

    // Attachments are equal by kind and content, so a re-parsed, unchanged text compares equal.
    virtual bool isEqual(const TextAttachment& other) const {
        return m_fileType == other.m_fileType && m_contents == other.m_contents;
    }

private:
    QByteArray m_contents;
    QString m_fileType;
};

}  // namespace vontel::markdown
