#pragma once

#include <QFont>
#include <QHashFunctions>

#include <memory>
#include <optional>

namespace vontel::markdown {

// The faces and metrics of one text style. Sizes are in points, which we draw as logical pixels.
struct TextFonts {
    QFont normal;
    std::optional<QFont> italic;
    std::optional<QFont> bold;
    std::optional<QFont> boldItalic;
    // When present, put on the style's text as letter spacing; a present 0 still counts.
    std::optional<qreal> preferredLetterSpacing;
    std::optional<qreal> preferredLineHeight;

    bool operator==(const TextFonts& other) const = default;

    // The line spacing to add so that lines of the normal face reach the preferred height:
    // the preferred height minus ceil(ascent + descent + leading), or 0 when that is not positive.
    qreal extraLineSpacing() const;
};

size_t qHash(const TextFonts& fonts, size_t seed = 0);

// An optional TextFonts whose copies share one immutable value. Attribute containers carry the
// block's fonts and are copied for every inline node; copying four fonts each time was the
// largest single cost of conversion.
class SharedTextFonts {
public:
    SharedTextFonts() = default;
    SharedTextFonts(std::nullopt_t) {}                                                      // NOLINT
    SharedTextFonts(const TextFonts& fonts) : m_fonts(std::make_shared<const TextFonts>(fonts)) {}  // NOLINT

    SharedTextFonts& operator=(const TextFonts& fonts) {
        m_fonts = std::make_shared<const TextFonts>(fonts);
        return *this;
    }
    SharedTextFonts& operator=(std::nullopt_t) {
        m_fonts.reset();
        return *this;
    }

    bool has_value() const { return m_fonts != nullptr; }
    explicit operator bool() const { return m_fonts != nullptr; }
    const TextFonts& operator*() const { return *m_fonts; }
    const TextFonts* operator->() const { return m_fonts.get(); }
    const TextFonts& value() const { return *m_fonts; }
    void reset() { m_fonts.reset(); }

    bool operator==(const SharedTextFonts& other) const {
        return m_fonts == other.m_fonts || (m_fonts && other.m_fonts && *m_fonts == *other.m_fonts);
    }
    bool operator==(const TextFonts& fonts) const { return m_fonts && *m_fonts == fonts; }
    bool operator==(std::nullopt_t) const { return !m_fonts; }

private:
    std::shared_ptr<const TextFonts> m_fonts;
};

// The size of a font in points, whichever way the font states it.
qreal fontPointSize(const QFont& font);

}  // namespace vontel::markdown
