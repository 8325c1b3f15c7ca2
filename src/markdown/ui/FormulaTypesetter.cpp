#include "markdown/ui/FormulaTypesetter.h"

#include "markdown/style/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace vontel::markdown {

namespace {

std::mutex g_lock;

std::shared_ptr<const FormulaTypesetter>& sharedSlot() {
    static std::shared_ptr<const FormulaTypesetter> typesetter = std::make_shared<FormulaSourceTypesetter>();
    return typesetter;
}

QFont sourceFont(qreal fontSize) {
    return Typography::monospacedSystemFont(std::max(1, int(std::lround(fontSize * 0.85))), QFont::Normal);
}

}  // namespace

std::shared_ptr<const FormulaTypesetter> FormulaTypesetter::shared() {
    std::lock_guard lock(g_lock);
    return sharedSlot();
}

void FormulaTypesetter::setShared(std::shared_ptr<const FormulaTypesetter> typesetter) {
    std::lock_guard lock(g_lock);
    sharedSlot() = typesetter ? std::move(typesetter) : std::make_shared<FormulaSourceTypesetter>();
}

QSizeF FormulaSourceTypesetter::size(const QString& latex, qreal fontSize) const {
    const QString line = latex.simplified();
    if (line.isEmpty())
        return {};
    const QFontMetricsF metrics(sourceFont(fontSize));
    return {metrics.horizontalAdvance(line), metrics.height()};
}

void FormulaSourceTypesetter::draw(QPainter& painter, const QRectF& box, const QString& latex, qreal fontSize,
                                   const QColor& color) const {
    painter.save();
    painter.setFont(sourceFont(fontSize));
    painter.setPen(color);
    // A display formula's source spans lines; it is shown on one.
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, latex.simplified());
    painter.restore();
}

}  // namespace vontel::markdown
