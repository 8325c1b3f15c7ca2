/*
 * Reads plist XML into nested QVariants by recursive descent over a stream reader. document finds
 * the plist element and hands its first child to element, which calls itself for dict values and
 * array items. The first failure is kept in m_error, which stops the container loops on the way
 * out and makes document return an invalid value.
 */
#include "math/render/internal/MTPlistReader.h"

#include <QXmlStreamReader>

namespace vontel::math {

namespace {

// Nesting in a math table is four levels; anything far deeper is not one.
constexpr int kMaxDepth = 32;

class Reader {
public:
    explicit Reader(const QByteArray& xml) : m_xml(xml) {}

    QVariant document(QString* error) {
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"plist") {
                if (!m_xml.readNextStartElement()) {
                    fail(QStringLiteral("empty plist"));
                    break;
                }
                QVariant value = element(0);
                // Broken XML only makes readNextStartElement return false, which a dict or array
                // takes for its normal end. This check turns such a cut-off value into an error.
                if (m_xml.hasError())
                    fail(m_xml.errorString());
                if (!m_error.isEmpty())
                    break;
                *error = QString();
                return value;
            }
            m_xml.skipCurrentElement();
        }
        if (m_error.isEmpty())
            m_error = m_xml.hasError() ? m_xml.errorString() : QStringLiteral("no plist element");
        *error = m_error;
        return {};
    }

private:
    void fail(const QString& message) {
        // The first message is kept, as later ones may only be consequences of it.
        if (m_error.isEmpty())
            m_error = message;
    }

    // Called on a start element; leaves the reader on its end element.
    QVariant element(int depth) {
        // Bounds the recursion so that hostile nesting cannot exhaust the stack. The top value has
        // depth 0, so 33 levels pass.
        if (depth > kMaxDepth) {
            fail(QStringLiteral("plist nested too deeply"));
            return {};
        }
        // This is a view into the reader's own storage, so it must not be used once the reader has
        // moved on.
        const auto name = m_xml.name();
        if (name == u"dict") {
            QVariantMap map;
            QString key;
            bool haveKey = false;
            while (m_error.isEmpty() && m_xml.readNextStartElement()) {
                if (m_xml.name() == u"key") {
                    key = m_xml.readElementText();
                    // A flag, not a test for an empty key, so that an empty key element counts as
                    // a key. Of two keys in a row the second replaces the first.
                    haveKey = true;
                    continue;
                }
                if (!haveKey) {
                    fail(QStringLiteral("dict value without a key"));
                    break;
                }
                // A repeated key keeps its last value.
                map.insert(key, element(depth + 1));
                haveKey = false;
            }
            return map;
        }
        if (name == u"array") {
            QVariantList list;
            while (m_error.isEmpty() && m_xml.readNextStartElement())
                list.append(element(depth + 1));
            return list;
        }
        if (name == u"string")
            return m_xml.readElementText();
        if (name == u"integer") {
            bool ok = false;
            const qlonglong value = m_xml.readElementText().trimmed().toLongLong(&ok);
            if (!ok)
                fail(QStringLiteral("bad integer"));
            return value;
        }
        if (name == u"real") {
            bool ok = false;
            const double value = m_xml.readElementText().trimmed().toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad real"));
            return value;
        }
        if (name == u"true" || name == u"false") {
            const bool value = name == u"true";
            // Moves to the end element, which readElementText does for the other scalars; the
            // caller's loop relies on it to find the next sibling.
            m_xml.skipCurrentElement();
            return value;
        }
        fail(QStringLiteral("unsupported plist element <%1>").arg(name));
        m_xml.skipCurrentElement();
        return {};
    }

    QXmlStreamReader m_xml;
    QString m_error;
};

} // namespace

QVariant MTPlistReader::read(const QByteArray& xml, QString* error) {
    Reader reader(xml);
    return reader.document(error);
}

} // namespace vontel::math
