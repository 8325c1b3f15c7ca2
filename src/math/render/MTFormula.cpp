/*
 * Lays out LaTeX into shared, immutable formulas and draws them at a baseline point. A layout
 * request first looks in a process-wide cache; on a miss the text is parsed, typeset with the math
 * font and coloured, and the result is stored before it is returned. Formulas that failed to parse
 * take the same path, so repeated requests find the empty result instead of parsing again. Drawing
 * uses only the finished display and never touches the cache.
 */
#include "math/render/MTFormula.h"

#include "math/lib/MTMathListBuilder.h"
#include "math/render/MTFont.h"
#include "math/render/internal/MTTypesetter.h"

#include <QHash>
#include <QPainter>

#include <list>
#include <mutex>

namespace vontel::math {

namespace {

struct Key {
    QString latex;
    double fontSize;
    MTLineStyle style;
    QRgb color;
    friend bool operator==(const Key&, const Key&) = default;
};

size_t qHash(const Key& key, size_t seed = 0) {
    return qHashMulti(seed, key.latex, key.fontSize, quint32(key.style), key.color);
}

// Least recently used first out.
class FormulaCache {
public:
    MTFormulaPtr find(const Key& key) {
        std::lock_guard lock(m_lock);
        const auto it = m_index.constFind(key);
        if (it == m_index.constEnd())
            return nullptr;
        // Moves the entry to the front as the most recently used. splice relinks the node without
        // copying it, so the iterators kept in m_index stay valid.
        m_order.splice(m_order.begin(), m_order, it.value());
        return it.value()->second;
    }
    void insert(const Key& key, const MTFormulaPtr& formula) {
        std::lock_guard lock(m_lock);
        // The lock is not held while a formula is laid out, so another caller may have stored the
        // same key meanwhile; the first entry stays.
        if (m_index.contains(key))
            return;
        m_order.emplace_front(key, formula);
        m_index.insert(key, m_order.begin());
        while (m_order.size() > std::size_t(MTFormula::kCacheCapacity)) {
            // The key is read from the last node, so the index entry has to go before the node
            // does; the other order would read a destroyed key.
            m_index.remove(m_order.back().first);
            m_order.pop_back();
        }
    }
    void clear() {
        std::lock_guard lock(m_lock);
        m_index.clear();
        m_order.clear();
    }

private:
    using Entry = std::pair<Key, MTFormulaPtr>;
    // Guards the list and the index together: each key in one is in the other, and the index
    // points into the list.
    std::mutex m_lock;
    std::list<Entry> m_order;
    QHash<Key, std::list<Entry>::iterator> m_index;
};

FormulaCache& cache() {
    static FormulaCache instance;
    return instance;
}

} // namespace

MTFormula::MTFormula(MTMathListDisplayPtr display, std::optional<MTParseError> error)
    : m_display(std::move(display)), m_error(std::move(error)) {}

// The colour is set before the display is wrapped and cached, because afterwards the formula is
// shared by everyone who asks for the same key. When the text parses but the font is missing, the
// display is null and error() stays empty.
MTFormulaPtr MTFormula::layout(const QString& latex, double fontSize, MTLineStyle style, const QColor& color) {
    const Key key{latex, fontSize, style, color.rgba()};
    if (MTFormulaPtr cached = cache().find(key))
        return cached;

    MTParseError parseError;
    const MTMathListPtr list = MTMathListBuilder::buildFromString(latex, &parseError);
    MTMathListDisplayPtr display;
    std::optional<MTParseError> error;
    if (!list) {
        error = parseError;
        logParseError(latex, parseError);
    } else if (const MTFontPtr font = MTFontManager::fontManager().fontWithName(kMTFontNameLatinModern, fontSize)) {
        display = MTTypesetter::createLineForMathList(list, font, style);
        if (display)
            display->setTextColor(color);
    }
    auto formula = std::make_shared<const MTFormula>(std::move(display), std::move(error));
    cache().insert(key, formula);
    return formula;
}

QString MTFormula::sourceText(const QString& latex, MTLineStyle style) {
    if (style != MTLineStyle::Display)
        return QStringLiteral("\\(") + latex + QStringLiteral("\\)");
    // Line breaks become spaces and the outer ones are trimmed, so a, a line break and b give \[a
    // b\].
    QString line = latex;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    return QStringLiteral("\\[") + line.trimmed() + QStringLiteral("\\]");
}

void MTFormula::logParseError(const QString& latex, const MTParseError& error) {
    QString line = latex;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    mtLogOnce(QStringLiteral("ERROR: Formula shown as its source (%1): %2").arg(error.localizedDescription, line));
}

// Formulas still held by callers live on through their shared pointers; only the cache's
// references are dropped.
void MTFormula::clearCache() {
    cache().clear();
}

void MTFormula::draw(QPainter& painter, const QPointF& baselineOrigin) const {
    if (!m_display)
        return;
    painter.save();
    painter.translate(baselineOrigin);
    // Parts in the formula's colour then draw without touching the pen.
    painter.setPen(m_display->textColor().value_or(QColor(Qt::black)));
    // An exception is caught between save and restore, so the caller's painter gets its state back
    // even when drawing fails halfway.
    try {
        m_display->draw(painter);
    } catch (const std::exception& e) {
        mtLogOnce(QStringLiteral("Math drawing failed: %1").arg(QString::fromUtf8(e.what())));
    }
    painter.restore();
}

} // namespace vontel::math
