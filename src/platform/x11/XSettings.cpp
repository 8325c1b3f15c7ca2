/*
 * Decodes the binary XSETTINGS property into a hash of values by setting name. parseXSettings
 * reads the header, then each entry in turn, through a Reader that checks the remaining bytes
 * before every read. The first read that fails discards the whole result, so callers get either a
 * complete hash or nothing.
 */
#include "platform/x11/XSettings.h"

#include <QtEndian>

namespace vontel::platform {

namespace {

enum : quint8 { kInteger = 0, kString = 1, kColor = 2 };
constexpr quint8 kMostSignificantFirst = 1;

// Cursor over the data; a failed read leaves m_at where it was. It keeps a reference, so the byte
// array must outlive it.
class Reader {
public:
    Reader(const QByteArray& data, bool bigEndian) : m_data(data), m_bigEndian(bigEndian) {}

    bool skip(qsizetype count) {
        if (count < 0 || m_data.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }
    std::optional<quint8> card8() {
        if (m_data.size() - m_at < 1)
            return std::nullopt;
        return quint8(m_data[m_at++]);
    }
    std::optional<quint16> card16() {
        if (m_data.size() - m_at < 2)
            return std::nullopt;
        const auto* at = reinterpret_cast<const uchar*>(m_data.constData() + m_at);
        m_at += 2;
        return m_bigEndian ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
    }
    std::optional<quint32> card32() {
        if (m_data.size() - m_at < 4)
            return std::nullopt;
        const auto* at = reinterpret_cast<const uchar*>(m_data.constData() + m_at);
        m_at += 4;
        return m_bigEndian ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
    }
    // A string padded to a multiple of four bytes.
    std::optional<QByteArray> padded(quint32 length) {
        const qsizetype size = qsizetype(length);
        // Rounds up to a multiple of four: 5 becomes 8, 8 stays 8. The padding must be present
        // too, even after the last string.
        const qsizetype paddedSize = (size + 3) & ~qsizetype(3);
        if (paddedSize < size || m_data.size() - m_at < paddedSize)
            return std::nullopt;
        QByteArray result = m_data.mid(m_at, size);
        m_at += paddedSize;
        return result;
    }

private:
    const QByteArray& m_data;
    bool m_bigEndian;
    qsizetype m_at = 0;
};

} // namespace

std::optional<QHash<QString, XSettingValue>> parseXSettings(const QByteArray& data) {
    if (data.isEmpty())
        return std::nullopt;
    // The first byte gives the byte order of all later numbers; any value but 1 is read as
    // little-endian.
    Reader reader(data, quint8(data[0]) == kMostSignificantFirst);
    // Passes the byte order with its three padding bytes, then the serial. Only the serial's
    // presence is tested, so zero is accepted.
    if (!reader.skip(4) || !reader.card32())
        return std::nullopt;
    const std::optional<quint32> count = reader.card32();
    if (!count)
        return std::nullopt;
    QHash<QString, XSettingValue> result;
    // The count is not trusted for allocation: each entry consumes at least 8 bytes, so an
    // excessive count ends in a failed read.
    for (quint32 i = 0; i < *count; ++i) {
        const std::optional<quint8> type = reader.card8();
        if (!type || !reader.skip(1))
            return std::nullopt;
        const std::optional<quint16> nameLength = reader.card16();
        if (!nameLength)
            return std::nullopt;
        const std::optional<QByteArray> name = reader.padded(*nameLength);
        // Drops the entry's last-change serial.
        if (!name || !reader.card32())
            return std::nullopt;
        switch (*type) {
        case kInteger: {
            const std::optional<quint32> value = reader.card32();
            if (!value)
                return std::nullopt;
            // Keeps the bits but reads them as signed: 0xFFFFFFFF becomes -1. A repeated name
            // replaces the earlier value.
            result.insert(QString::fromUtf8(*name), qint32(*value));
            break;
        }
        case kString: {
            const std::optional<quint32> length = reader.card32();
            if (!length)
                return std::nullopt;
            const std::optional<QByteArray> value = reader.padded(*length);
            if (!value)
                return std::nullopt;
            result.insert(QString::fromUtf8(*name), QString::fromUtf8(*value));
            break;
        }
        case kColor:
            // Four 16-bit channels, stepped over to reach the next entry; colours are left out of
            // the result.
            if (!reader.skip(8))
                return std::nullopt;
            break;
        default:
            // An unknown type has an unknown length, so the next entry cannot be found.
            return std::nullopt;
        }
    }
    // A count of zero gives an empty hash, distinct from nullopt; bytes after the last entry are
    // ignored.
    return result;
}

} // namespace vontel::platform
