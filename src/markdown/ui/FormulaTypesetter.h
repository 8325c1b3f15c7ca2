#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;
class QRectF;

namespace vontel::markdown {

// Sizes and draws one LaTeX formula without a widget, for inline formula attachments and display
// formulas. The math engine installs its typesetter with setShared(); until then formulas keep
// their place and show their source text.
class FormulaTypesetter {
public:
    virtual ~FormulaTypesetter() = default;

    // The formula's box at a font size in points; empty for a formula that cannot be typeset.
    virtual QSizeF size(const QString& latex, qreal fontSize) const = 0;
    // Draws the formula into its box (as given by size()).
    virtual void draw(QPainter& painter, const QRectF& box, const QString& latex, qreal fontSize,
                      const QColor& color) const = 0;

    static std::shared_ptr<const FormulaTypesetter> shared();
    static void setShared(std::shared_ptr<const FormulaTypesetter> typesetter);
};

// Shows a formula as its LaTeX source in the fixed font, one line.
class FormulaSourceTypesetter final : public FormulaTypesetter {
public:
    QSizeF size(const QString& latex, qreal fontSize) const override;
    void draw(QPainter& painter, const QRectF& box, const QString& latex, qreal fontSize,
              const QColor& color) const override;
};

}  // namespace vontel::markdown
