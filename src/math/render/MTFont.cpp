#include "math/render/MTFont.h"

#include "core/CjkFaces.h"
#include "core/VontelLog.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QHash>
#include <QResource>
#include <QSet>

namespace vontel::math {

// A font at one size: its table and (once drawn) its drawing font.
class MTFontSize {
public:
    MTFontSize(std::shared_ptr<const MTFontData> data, double size) : m_data(data), m_size(size), m_table(data, size) {}

    double size() const { return m_size; }
    const MTFontMathTable& table() const { return m_table; }
    const QRawFont& rawFont() const {
        std::call_once(m_rawOnce, [this] {
            m_raw = QRawFont(m_data->fontBytes(), m_size, QFont::PreferNoHinting);
        });
        return m_raw;
    }

private:
    std::shared_ptr<const MTFontData> m_data;
    double m_size;
    MTFontMathTable m_table;
    mutable std::once_flag m_rawOnce;
    mutable QRawFont m_raw;
};

// The loaded data of one font file and its sizes made so far.
class MTFontFamily {
public:
    explicit MTFontFamily(std::shared_ptr<const MTFontData> data) : m_data(std::move(data)) {}

    const std::shared_ptr<const MTFontData>& data() const { return m_data; }

    std::shared_ptr<const MTFontSize> size(double size) {
        std::lock_guard lock(m_lock);
        auto& slot = m_sizes[size];
        if (!slot) {
            // Sizes come from a few styles of a few label sizes; a runaway caller only costs a reload.
            if (m_sizes.size() > kMaxCachedSizes) {
                m_sizes.clear();
                return m_sizes[size] = std::make_shared<MTFontSize>(m_data, size);
            }
            slot = std::make_shared<MTFontSize>(m_data, size);
        }
        return slot;
    }

private:
    static constexpr std::size_t kMaxCachedSizes = 64;

    std::shared_ptr<const MTFontData> m_data;
    std::mutex m_lock;
    std::map<double, std::shared_ptr<const MTFontSize>> m_sizes;
};

namespace {

QByteArray readFile(const QString& path, QString* error) {
    // A resource stored as it is (the font, compressed already) is read where it lies in the
    // program's image instead of being copied onto the heap; it lives as long as the program.
    const QResource resource(path);
    if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression && resource.size() > 0)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Cannot read math font file %1").arg(path);
        return {};
    }
    QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        *error = QStringLiteral("Empty math font file %1").arg(path);
    return bytes;
}

} // namespace

void mtLogOnce(const QString& message) {
    static std::mutex lock;
    static QSet<QString> logged;
    {
        std::lock_guard guard(lock);
        if (logged.contains(message))
            return;
        logged.insert(message);
    }
    VontelLog::log(message);
}

MTFont::MTFont(std::shared_ptr<MTFontFamily> family, std::shared_ptr<const MTFontSize> size)
    : m_family(std::move(family)), m_size(std::move(size)) {}

MTFontPtr MTFont::initFontWithName(const QString& name, double size, QString* error) {
    return fontFromFiles(kMTFontDirectory + u'/' + name + QStringLiteral(".otf"),
                         kMTFontDirectory + u'/' + name + QStringLiteral(".plist"), size, error);
}

MTFontPtr MTFont::fontFromFiles(const QString& fontPath, const QString& plistPath, double size, QString* error) {
    QString localError;
    QString& cause = error ? *error : localError;
    cause.clear();
    const QByteArray fontBytes = readFile(fontPath, &cause);
    if (!cause.isEmpty())
        return nullptr;
    const QByteArray plistBytes = readFile(plistPath, &cause);
    if (!cause.isEmpty())
        return nullptr;
    auto data = MTFontData::load(fontBytes, plistBytes, &cause);
    if (!data)
        return nullptr;
    auto family = std::make_shared<MTFontFamily>(std::move(data));
    auto fontSize = family->size(size);
    return std::make_shared<const MTFont>(std::move(family), std::move(fontSize));
}

MTFontPtr MTFont::copyFontWithSize(double size) const {
    return std::make_shared<const MTFont>(m_family, m_family->size(size));
}

QString MTFont::getGlyphName(MTGlyph glyph) const {
    return m_family->data()->glyphName(glyph);
}

MTGlyph MTFont::getGlyphWithName(const QString& name) const {
    return m_family->data()->glyphWithName(name);
}

MTGlyph MTFont::glyphForCharacter(char32_t codePoint) const {
    return m_family->data()->glyphForCodePoint(codePoint);
}

MTGlyphMetrics MTFont::glyphMetrics(MTGlyph glyph) const {
    const MTFontData& data = *m_family->data();
    const MTGlyphUnits units = data.glyphUnits(glyph);
    const double scale = m_size->size() / double(data.unitsPerEm() ? data.unitsPerEm() : 1000);
    MTGlyphMetrics metrics;
    metrics.top = units.top * scale;
    metrics.bottom = units.bottom * scale;
    metrics.right = units.right * scale;
    metrics.ascent = std::max(0.0, metrics.top);
    metrics.descent = std::max(0.0, -metrics.bottom);
    metrics.width = units.advance * scale;
    return metrics;
}

double MTFont::fontSize() const {
    return m_size->size();
}

const MTFontMathTable& MTFont::mathTable() const {
    return m_size->table();
}

const QVariantMap& MTFont::rawMathTable() const {
    return m_family->data()->rawMathTable();
}

const QRawFont& MTFont::rawFont() const {
    return m_size->rawFont();
}

MTFontManager& MTFontManager::fontManager() {
    static MTFontManager* manager = new MTFontManager; // lives for the process; fonts may be used at exit
    return *manager;
}

MTFontPtr MTFontManager::fontWithName(const QString& name, double size) {
    if (name.isEmpty())
        return nullptr;
    MTFontPtr font;
    {
        std::lock_guard lock(m_lock);
        font = m_nameToFontMap.value(name);
        if (!font) {
            QString error;
            font = MTFont::initFontWithName(name, size, &error);
            if (!font) {
                mtLogOnce(QStringLiteral("Math font %1 unavailable: %2").arg(name, error));
                return nullptr;
            }
            m_nameToFontMap.insert(name, font);
        }
    }
    if (font->fontSize() == size)
        return font;
    return font->copyFontWithSize(size);
}

namespace {

// A family list falls through past a fontconfig alias ("Sans Serif"), so the alias is replaced by
// the family it stands for. Formulas are typeset on several threads.
QString resolvedFamily(const QFont& font) {
    static std::mutex lock;
    static QHash<QString, QString> resolved;
    std::lock_guard guard(lock);
    auto found = resolved.constFind(font.family());
    if (found == resolved.constEnd())
        found = resolved.insert(font.family(), QFontInfo(font).family());
    return *found;
}

} // namespace

QFont MTFontManager::textFontForStyle(MTTextStyle style, double size) {
    QFont font = QFontDatabase::systemFont(style == MTTextStyle::Typewriter ? QFontDatabase::FixedFont
                                                                            : QFontDatabase::GeneralFont);
    if (style == MTTextStyle::Typewriter)
        font.setStyleHint(QFont::Monospace);
    // Chinese in \text{} takes the interface language's Chinese forms, as all other text does.
    CjkFaces::give(font, resolvedFamily(font));
    font.setBold(style == MTTextStyle::Bold);
    font.setItalic(style == MTTextStyle::Italic);
    // Math sizes are device units: a pixel size keeps text and glyphs on one scale whatever the screen.
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

} // namespace vontel::math
