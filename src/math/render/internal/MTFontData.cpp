/*
 * Turns a font and its plist into lookups keyed by glyph number. load parses the table and checks
 * its version, then resolve opens the font in HarfBuzz and translates the table's glyph names
 * through it, so the font has to be open before any table section is read. After that the lookups
 * only read, except that glyphUnits fills a cache under a lock and rawMathTable parses the plist
 * again on first call. Glyph number 0 doubles as the answer for a name or character that cannot be
 * resolved.
 */
#include "math/render/internal/MTFontData.h"

#include "math/render/internal/MTPlistReader.h"

#include <hb-ot.h>
#include <hb.h>

#include <cmath>
#include <limits>

namespace vontel::math {

namespace {

const QString kVersion = QStringLiteral("1.4");

// A plist number as the table reads it: a signed 32-bit integer, fractions truncated.
qint32 units(const QVariant& value) {
    // A value that does not convert to a number arrives here as 0, so a missing table entry reads
    // as 0 too.
    const double number = value.toDouble();
    if (!std::isfinite(number))
        return 0;
    // Converting an out-of-range double to an integer is undefined behaviour, so both ends
    // saturate before the cast. Within the range the cast cuts towards zero: -12.7 becomes -12.
    if (number >= double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (number <= double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(number);
}

} // namespace

std::shared_ptr<const MTFontData> MTFontData::load(const QByteArray& fontBytes, const QByteArray& plistBytes,
                                                   QString* error) {
    // The constructor is private, which rules out make_shared. Holding the object in a shared_ptr
    // from the start means each early return below also releases whatever has been built so far.
    std::shared_ptr<MTFontData> data(new MTFontData);
    data->m_fontBytes = fontBytes;
    data->m_plistBytes = plistBytes;
    QString plistError;
    const QVariant table = MTPlistReader::read(plistBytes, &plistError);
    if (!plistError.isEmpty() || table.typeId() != QMetaType::QVariantMap) {
        *error = QStringLiteral("Unreadable math table plist: %1").arg(plistError.isEmpty() ? QStringLiteral("not a dictionary") : plistError);
        return nullptr;
    }
    const QVariantMap map = table.toMap();
    const QVariant version = map.value(QStringLiteral("version"));
    // The version has to be a plist string: a real element holding 1.4 is refused because its type
    // differs.
    if (version.typeId() != QMetaType::QString || version.toString() != kVersion) {
        *error = QStringLiteral("Invalid version of math table plist: %1").arg(version.toString());
        return nullptr;
    }
    if (!data->resolve(map, error))
        return nullptr;
    return data;
}

MTFontData::~MTFontData() {
    // After a failed load some of these handles may still be null, which HarfBuzz's destroy
    // functions accept. The bytes the blob points into are a member, so they are freed only after
    // this body has run.
    hb_font_destroy(m_hbFont);
    hb_face_destroy(m_face);
    hb_blob_destroy(m_blob);
}

const QVariantMap& MTFontData::rawMathTable() const {
    // call_once makes simultaneous first callers wait for a single parse. The error can be ignored
    // because load has already read these same bytes successfully.
    std::call_once(m_rawMathTableParsed, [this] {
        QString ignored;
        m_rawMathTable = MTPlistReader::read(m_plistBytes, &ignored).toMap();
    });
    return m_rawMathTable;
}

bool MTFontData::resolve(const QVariantMap& rawMathTable, QString* error) {
    // In this mode HarfBuzz reads the bytes in place instead of copying them, so m_fontBytes must
    // be set before this call and stay unchanged as long as the blob lives.
    m_blob = hb_blob_create(m_fontBytes.constData(), static_cast<unsigned>(m_fontBytes.size()),
                            HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    m_face = hb_face_create(m_blob, 0);
    const unsigned glyphCount = hb_face_get_glyph_count(m_face);
    // HarfBuzz hands back an empty face, not null, for data it cannot read, so a glyph count of 0
    // is the sign of failure.
    if (glyphCount == 0) {
        *error = QStringLiteral("Unreadable math font");
        return false;
    }
    // A new HarfBuzz font is scaled to the face's units per em. No other scale is set, so advances
    // and extents come back in font units.
    m_hbFont = hb_font_create(m_face);
    // The font is shared by every user of this object, and an immutable one can be queried from
    // several threads.
    hb_font_make_immutable(m_hbFont);
    m_unitsPerEm = hb_face_get_upem(m_face);
    // One empty cache slot per glyph. The size also serves as the glyph count in the range checks
    // of glyphName and glyphUnits, and it must not change later, since glyphUnits keeps a
    // reference into the vector.
    m_metrics.resize(glyphCount);


    const QVariantMap constants = rawMathTable.value(QStringLiteral("constants")).toMap();
    int index = 0;
// The macro list that fills this array also generates the Length enum, so slot and enumerator
// agree by order alone. A constant the table lacks reads as 0.
#define VONTEL_MT_READ(name, key) m_lengths[index++] = units(constants.value(QStringLiteral(key)));
    VONTEL_MT_LENGTH_CONSTANTS(VONTEL_MT_READ)
#undef VONTEL_MT_READ
    index = 0;
// Percentages keep their fraction, so they bypass units, which would truncate it.
#define VONTEL_MT_READ(name, key) m_percents[index++] = float(constants.value(QStringLiteral(key)).toDouble());
    VONTEL_MT_PERCENT_CONSTANTS(VONTEL_MT_READ)
#undef VONTEL_MT_READ

    auto readVariants = [this, &rawMathTable](const QString& key, QHash<MTGlyph, std::vector<MTGlyph>>& into) {
        const QVariantMap table = rawMathTable.value(key).toMap();
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QVariantList names = it.value().toList();
            // Skipping an empty list makes the lookup return null for that glyph, so a non-null
            // result holds at least one variant.
            if (names.isEmpty())
                continue;
            std::vector<MTGlyph> glyphs;
            glyphs.reserve(names.size());
            // The order of the table is kept, and a name the font does not know stays in the list
            // as glyph 0.
            for (const QVariant& name : names)
                glyphs.push_back(glyphWithName(name.toString()));
            into.insert(glyphWithName(it.key()), std::move(glyphs));
        }
    };
    readVariants(QStringLiteral("v_variants"), m_vVariants);
    readVariants(QStringLiteral("h_variants"), m_hVariants);

    auto readNumbers = [this, &rawMathTable](const QString& key, QHash<MTGlyph, qint32>& into) {
        const QVariantMap table = rawMathTable.value(key).toMap();
        for (auto it = table.begin(); it != table.end(); ++it)
            into.insert(glyphWithName(it.key()), units(it.value()));
    };
    readNumbers(QStringLiteral("italic"), m_italic);
    readNumbers(QStringLiteral("accents"), m_accents);

    auto readAssemblies = [this, &rawMathTable](const QString& key, QHash<MTGlyph, std::vector<MTGlyphPartUnits>>& into) {
        const QVariantMap table = rawMathTable.value(key).toMap();
        for (auto it = table.begin(); it != table.end(); ++it) {
            const QVariantMap entry = it.value().toMap();
            // An entry without parts is left out and looks up as null, whereas an entry whose
            // parts array is empty is stored as an empty vector.
            if (!entry.contains(QStringLiteral("parts")))
                continue;
            std::vector<MTGlyphPartUnits> parts;
            for (const QVariant& partValue : entry.value(QStringLiteral("parts")).toList()) {
                const QVariantMap part = partValue.toMap();
                // The values are matched to the fields of MTGlyphPartUnits by position, so their
                // order has to follow that struct.
                parts.push_back({glyphWithName(part.value(QStringLiteral("glyph")).toString()),
                                 units(part.value(QStringLiteral("advance"))),
                                 units(part.value(QStringLiteral("startConnector"))),
                                 units(part.value(QStringLiteral("endConnector"))),
                                 part.value(QStringLiteral("extender")).toBool()});
            }
            into.insert(glyphWithName(it.key()), std::move(parts));
        }
    };
    readAssemblies(QStringLiteral("v_assembly"), m_vAssembly);
    readAssemblies(QStringLiteral("h_assembly"), m_hAssembly);
    return true;
}

// Names come from the font itself, through HarfBuzz's own index: a table of our own for every
// glyph would hold tens of thousands of strings for the few names typesetting asks for.
QString MTFontData::glyphName(MTGlyph glyph) const {
    char buffer[128];
    // The result is empty for a number past the font's last glyph and for a glyph HarfBuzz has no
    // name for.
    if (glyph >= m_metrics.size() || !hb_font_get_glyph_name(m_hbFont, glyph, buffer, sizeof buffer))
        return {};
    return QString::fromLatin1(buffer);
}

MTGlyph MTFontData::glyphWithName(const QString& name) const {
    if (name.isEmpty())
        return 0;
    const QByteArray latin = name.toLatin1();
    hb_codepoint_t glyph = 0;
    // HarfBuzz numbers glyphs in 32 bits and MTGlyph holds 16, so a larger number is treated as
    // not found instead of being cut down to some other glyph.
    if (!hb_font_get_glyph_from_name(m_hbFont, latin.constData(), int(latin.size()), &glyph) ||
        glyph > std::numeric_limits<MTGlyph>::max())
        return 0;
    return static_cast<MTGlyph>(glyph);
}

MTGlyph MTFontData::glyphForCodePoint(char32_t codePoint) const {
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(m_hbFont, codePoint, &glyph) || glyph > std::numeric_limits<MTGlyph>::max())
        return 0;
    return static_cast<MTGlyph>(glyph);
}

MTGlyphUnits MTFontData::glyphUnits(MTGlyph glyph) const {
    if (glyph >= m_metrics.size())
        return {};
    // The lock covers the lookup as well as the fill, because another thread may be writing the
    // same slot. The result is returned by value, so nothing refers to the cache once the lock is
    // released.
    std::lock_guard lock(m_metricsLock);
    std::optional<MTGlyphUnits>& slot = m_metrics[glyph];
    if (!slot) {
        hb_glyph_extents_t extents{};
        MTGlyphUnits metrics;
        // If there are no extents the box stays at zero, but the advance is still read.
        if (hb_font_get_glyph_extents(m_hbFont, glyph, &extents)) {
            metrics.top = extents.y_bearing;
            // With y pointing up HarfBuzz gives a negative height: a bearing of 700 and a height
            // of -720 put the bottom at -20.
            metrics.bottom = extents.y_bearing + extents.height;
            metrics.right = extents.x_bearing + extents.width;
        }
        metrics.advance = hb_font_get_glyph_h_advance(m_hbFont, glyph);
        slot = metrics;
    }
    return *slot;
}

const std::vector<MTGlyph>* MTFontData::verticalVariants(MTGlyph glyph) const {
    const auto it = m_vVariants.constFind(glyph);
    // The pointer leads into the hash, which does not change after loading, so it stays valid as
    // long as this object does. The same holds for the other lookups that return pointers.
    return it == m_vVariants.constEnd() ? nullptr : &it.value();
}

const std::vector<MTGlyph>* MTFontData::horizontalVariants(MTGlyph glyph) const {
    const auto it = m_hVariants.constFind(glyph);
    return it == m_hVariants.constEnd() ? nullptr : &it.value();
}

std::optional<qint32> MTFontData::italicCorrection(MTGlyph glyph) const {
    const auto it = m_italic.constFind(glyph);
    // An empty optional means the table has no entry, which a caller can tell apart from a stored
    // correction of 0.
    return it == m_italic.constEnd() ? std::nullopt : std::optional(it.value());
}

std::optional<qint32> MTFontData::topAccent(MTGlyph glyph) const {
    const auto it = m_accents.constFind(glyph);
    return it == m_accents.constEnd() ? std::nullopt : std::optional(it.value());
}

const std::vector<MTGlyphPartUnits>* MTFontData::verticalAssembly(MTGlyph glyph) const {
    const auto it = m_vAssembly.constFind(glyph);
    return it == m_vAssembly.constEnd() ? nullptr : &it.value();
}

const std::vector<MTGlyphPartUnits>* MTFontData::horizontalAssembly(MTGlyph glyph) const {
    const auto it = m_hAssembly.constFind(glyph);
    return it == m_hAssembly.constEnd() ? nullptr : &it.value();
}

} // namespace vontel::math
