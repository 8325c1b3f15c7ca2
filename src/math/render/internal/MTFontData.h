#pragma once

#include "math/render/MTMathConstants.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

struct hb_blob_t;
struct hb_face_t;
struct hb_font_t;

namespace vontel::math {

using MTGlyph = quint16;

// A glyph's outline box and advance in font units, y up.
struct MTGlyphUnits {
    double top = 0;
    double bottom = 0;
    double right = 0; // the outline's right edge
    double advance = 0;
};

struct MTGlyphPartUnits {
    MTGlyph glyph = 0;
    qint32 fullAdvance = 0;
    qint32 startConnector = 0;
    qint32 endConnector = 0;
    bool extender = false;
};

// One font file and its math table, loaded once and shared by the font at every size. The table's
// glyph names are resolved to glyph numbers here, once; everything is in font units. Read-only
// after loading apart from the glyph-metrics cache, which has its own lock.
class MTFontData {
public:
    enum Length {
#define VONTEL_MT_ENUM(name, key) name,
        VONTEL_MT_LENGTH_CONSTANTS(VONTEL_MT_ENUM)
#undef VONTEL_MT_ENUM
            kLengthCount
    };
    enum Percent {
#define VONTEL_MT_ENUM(name, key) name##Percent,
        VONTEL_MT_PERCENT_CONSTANTS(VONTEL_MT_ENUM)
#undef VONTEL_MT_ENUM
            kPercentCount
    };

    // Null with *error set when the font or the table is missing, unreadable or of the wrong version.
    static std::shared_ptr<const MTFontData> load(const QByteArray& fontBytes, const QByteArray& plistBytes,
                                                  QString* error);
    ~MTFontData();
    MTFontData(const MTFontData&) = delete;
    MTFontData& operator=(const MTFontData&) = delete;

    const QByteArray& fontBytes() const { return m_fontBytes; }
    // The table as the plist has it; parsed again on first use, as nothing but loading needs it.
    const QVariantMap& rawMathTable() const;
    quint64 unitsPerEm() const { return m_unitsPerEm; }

    qint32 lengthUnits(Length which) const { return m_lengths[which]; }
    float percent(Percent which) const { return m_percents[which]; }

    QString glyphName(MTGlyph glyph) const;
    MTGlyph glyphWithName(const QString& name) const;
    MTGlyph glyphForCodePoint(char32_t codePoint) const;
    MTGlyphUnits glyphUnits(MTGlyph glyph) const;

    // Null when the table has no entry.
    const std::vector<MTGlyph>* verticalVariants(MTGlyph glyph) const;
    const std::vector<MTGlyph>* horizontalVariants(MTGlyph glyph) const;
    std::optional<qint32> italicCorrection(MTGlyph glyph) const;
    std::optional<qint32> topAccent(MTGlyph glyph) const;
    const std::vector<MTGlyphPartUnits>* verticalAssembly(MTGlyph glyph) const;
    const std::vector<MTGlyphPartUnits>* horizontalAssembly(MTGlyph glyph) const;

private:
    MTFontData() = default;
    bool resolve(const QVariantMap& table, QString* error);

    QByteArray m_fontBytes;
    // The parsed plist holds thousands of small strings and maps; only its bytes are kept.
    QByteArray m_plistBytes;
    mutable std::once_flag m_rawMathTableParsed;
    mutable QVariantMap m_rawMathTable;
    hb_blob_t* m_blob = nullptr;
    hb_face_t* m_face = nullptr;
    hb_font_t* m_hbFont = nullptr;
    quint64 m_unitsPerEm = 1000;

    qint32 m_lengths[kLengthCount] = {};
    float m_percents[kPercentCount] = {};
    QHash<MTGlyph, std::vector<MTGlyph>> m_vVariants;
    QHash<MTGlyph, std::vector<MTGlyph>> m_hVariants;
    QHash<MTGlyph, qint32> m_italic;
    QHash<MTGlyph, qint32> m_accents;
    QHash<MTGlyph, std::vector<MTGlyphPartUnits>> m_vAssembly;
    QHash<MTGlyph, std::vector<MTGlyphPartUnits>> m_hAssembly;

    mutable std::mutex m_metricsLock;
    mutable std::vector<std::optional<MTGlyphUnits>> m_metrics;
};

} // namespace vontel::math
