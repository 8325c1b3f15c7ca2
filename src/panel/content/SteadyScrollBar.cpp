#include "panel/content/SteadyScrollBar.h"

#include <QPaintEvent>
#include <QStyleOptionSlider>

namespace vontel::panel {

SteadyScrollBar::SteadyScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {}

SteadyScrollBar::Look SteadyScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look look;
    constexpr std::array<QStyle::SubControl, 6> parts = {
        QStyle::SC_ScrollBarSlider,  QStyle::SC_ScrollBarGroove,  QStyle::SC_ScrollBarAddPage,
        QStyle::SC_ScrollBarSubPage, QStyle::SC_ScrollBarAddLine, QStyle::SC_ScrollBarSubLine,
    };
    for (size_t i = 0; i < parts.size(); ++i)
        look.parts[i] = style()->subControlRect(QStyle::CC_ScrollBar, &option, parts[i], this);
    // A style may draw a bar with nothing to scroll without its handle.
    look.scrolls = maximum() > minimum();
    return look;
}

void SteadyScrollBar::sliderChange(SliderChange change) {
    if ((change == SliderRangeChange || change == SliderStepsChange) && m_shown && *m_shown == look())
        return;
    QScrollBar::sliderChange(change);
}

void SteadyScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    // A paint of part of the bar only comes with the look last painted whole: every change of
    // the look asks for all of the bar to be painted again. (Ancestors' rounded corners clip
    // even a whole paint.)
    m_shown = look();
}

} // namespace vontel::panel
