#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

namespace vontel::markdown {

// A formula's box around its baseline, in pixels.
struct FormulaMetrics {
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;

    // A formula that does not parse has no box and draws nothing.
    bool isEmpty() const { return width <= 0 && ascent + descent <= 0; }
    qreal height() const { return ascent + descent; }
};

// Sizes and draws one LaTeX formula without a widget, for inline formula attachments and display
// formulas, in the display style at a font size in points. The math engine's typesetter is the
// shared one; tests may install their own. Main thread only.
class FormulaTypesetter {
public:
    virtual ~FormulaTypesetter() = default;

    virtual FormulaMetrics measure(const QString& latex, qreal fontSize) const = 0;
    // Why the formula does not parse, if it does not; the views then show its source instead.
    virtual std::optional<QString> parseError(const QString& latex) const = 0;
    // Draws the formula with the left end of its baseline at baselineOrigin.
    virtual void draw(QPainter& painter, const QPointF& baselineOrigin, const QString& latex, qreal fontSize,
                      const QColor& color) const = 0;

    // An inline formula with its delimiters, as shown when it does not parse. A display formula
    // shows the source its block carries.
    static QString inlineSource(const QString& latex);

    static std::shared_ptr<const FormulaTypesetter> shared();
    // Null puts the math engine's typesetter back.
    static void setShared(std::shared_ptr<const FormulaTypesetter> typesetter);
};

// The math engine's laid-out formulas (cached by the engine per formula, size and colour). A parse
// error is logged once per formula.
class MathFormulaTypesetter final : public FormulaTypesetter {
public:
    FormulaMetrics measure(const QString& latex, qreal fontSize) const override;
    std::optional<QString> parseError(const QString& latex) const override;
    void draw(QPainter& painter, const QPointF& baselineOrigin, const QString& latex, qreal fontSize,
              const QColor& color) const override;
};

}  // namespace vontel::markdown
