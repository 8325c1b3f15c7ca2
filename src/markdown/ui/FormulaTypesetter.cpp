/*
 * Measures, checks and draws LaTeX formulas by handing them to the math engine, and keeps the one
 * typesetter that callers share. Measuring and drawing both ask for a display-style layout of the
 * same formula and size, which keeps the measured box in step with what is painted. The shared
 * slot is read and replaced under one lock, and callers get their own reference, so a typesetter
 * in use outlives its replacement.
 */
#include "markdown/ui/FormulaTypesetter.h"

#include "math/lib/MTMathListBuilder.h"
#include "math/render/MTFormula.h"

#include <mutex>

namespace vontel::markdown {

namespace {

std::mutex g_lock;

std::shared_ptr<const FormulaTypesetter>& sharedSlot() {
    static std::shared_ptr<const FormulaTypesetter> typesetter = std::make_shared<MathFormulaTypesetter>();
    return typesetter;
}

// Sizes do not depend on the colour; one colour keeps one cache entry per formula for measuring.
const QColor kMeasuringColor = Qt::black;

}  // namespace

QString FormulaTypesetter::inlineSource(const QString& latex) {
    return math::MTFormula::sourceText(latex, math::MTLineStyle::Text);
}

std::shared_ptr<const FormulaTypesetter> FormulaTypesetter::shared() {
    std::lock_guard lock(g_lock);
    return sharedSlot();
}

void FormulaTypesetter::setShared(std::shared_ptr<const FormulaTypesetter> typesetter) {
    std::lock_guard lock(g_lock);
    sharedSlot() = typesetter ? std::move(typesetter) : std::make_shared<MathFormulaTypesetter>();
}

FormulaMetrics MathFormulaTypesetter::measure(const QString& latex, qreal fontSize) const {
    const math::MTFormulaPtr formula =
        math::MTFormula::layout(latex, fontSize, math::MTLineStyle::Display, kMeasuringColor);
    // The default metrics are all zero, which FormulaMetrics::isEmpty() reports as having no box.
    if (formula->isEmpty())
        return {};
    return {formula->width(), formula->ascent(), formula->descent()};
}

std::optional<QString> MathFormulaTypesetter::parseError(const QString& latex) const {
    math::MTParseError error;
    // The error is read only when no list comes back.
    if (math::MTMathListBuilder::buildFromString(latex, &error))
        return std::nullopt;
    math::MTFormula::logParseError(latex, error);
    return error.localizedDescription;
}

void MathFormulaTypesetter::draw(QPainter& painter, const QPointF& baselineOrigin, const QString& latex,
                                 qreal fontSize, const QColor& color) const {
    math::MTFormula::layout(latex, fontSize, math::MTLineStyle::Display, color)->draw(painter, baselineOrigin);
}

}  // namespace vontel::markdown
