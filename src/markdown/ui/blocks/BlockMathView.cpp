#include "markdown/ui/blocks/BlockMathView.h"

#include "markdown/ui/FormulaTypesetter.h"
#include "platform/Appearance.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

// One notch of a wheel (120 units of angle) moves the formula by 30 pixels.
constexpr int kWheelDivisor = 4;

}  // namespace

BlockMathView::BlockMathView(const MarkdownContext& context, QWidget* parent) : QWidget(parent), m_context(context) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] { update(); });
}

void BlockMathView::setLatex(const QString& latex) {
    if (latex == m_latex)
        return;
    m_latex = latex;
    setFixedHeight(sizeHint().height());
    m_offset = std::clamp(m_offset, 0, overflow());
    updateGeometry();
    update();
}

QSize BlockMathView::sizeHint() const {
    const FormulaMetrics metrics = FormulaTypesetter::shared()->measure(m_latex, kPointSize);
    return {int(std::ceil(metrics.width)), int(std::ceil(metrics.height())) + 1};
}

qreal BlockMathView::baselineY() const {
    // Centred as the math label centres a formula: its box, at least half the font size tall, in
    // the middle of the view.
    const FormulaMetrics metrics = FormulaTypesetter::shared()->measure(m_latex, kPointSize);
    const qreal box = std::max(metrics.height(), kPointSize / 2);
    return height() - ((height() - box) / 2 + metrics.descent);
}

int BlockMathView::overflow() const {
    return std::max(0, sizeHint().width() - width());
}

void BlockMathView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppAppearance appearance = platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
    const QColor color = m_context.config.paragraphStyle.textColor.resolved(appearance);
    FormulaTypesetter::shared()->draw(painter, QPointF(-m_offset, baselineY()), m_latex, kPointSize, color);
}

void BlockMathView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    const int step = delta.x() != 0 ? delta.x() : ((event->modifiers() & Qt::ShiftModifier) ? delta.y() : 0);
    const int limit = overflow();
    if (limit == 0 || step == 0) {
        event->ignore();
        return;
    }
    m_offset = std::clamp(m_offset - step / kWheelDivisor, 0, limit);
    update();
}

void BlockMathView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_offset = std::clamp(m_offset, 0, overflow());
}

}  // namespace vontel::markdown
