#include "kit/style/FocusRing.h"

#include "kit/colors/VaskColor.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QWidget>

namespace vontel::kit {

namespace {

// On a control: whether its present focus came from the keyboard. On a window: whether the focus
// last moved there by keyboard, for focus that returns with the window.
constexpr const char* kShownProperty = "vontelFocusRingShown";
constexpr const char* kWindowProperty = "vontelFocusVisible";

constexpr const char* kFollowedProperty = "vontelFocusRingFollowed";

// Watches where every focus change of the application comes from, so a window knows whether the
// keyboard moved its focus last, and repaints the controls that follow.
class FocusWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::FocusIn) {
            QWidget* window = widget->window();
            bool keyboard = false;
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                keyboard = true;
                window->setProperty(kWindowProperty, true);
                break;
            case Qt::MouseFocusReason:
                window->setProperty(kWindowProperty, false);
                break;
            default:
                keyboard = window->property(kWindowProperty).toBool();
                break;
            }
            if (widget->property(kFollowedProperty).toBool())
                widget->setProperty(kShownProperty, keyboard);
        }
        if (widget->property(kFollowedProperty).toBool())
            widget->update();
        return false;
    }

    using QObject::QObject;

    static void install() {
        // One per application, which owns it.
        static QPointer<FocusWatch> watch;
        if (watch || !qApp)
            return;
        watch = new FocusWatch(qApp);
        qApp->installEventFilter(watch);
    }
};

} // namespace

void FocusRing::follow(QWidget* control) {
    FocusWatch::install();
    control->setProperty(kFollowedProperty, true);
}

bool FocusRing::isShown(const QWidget* control) {
    return control->hasFocus() && control->property(kShownProperty).toBool();
}

QColor FocusRing::color() { return VaskColor::accent().resolved(); }

QColor FocusRing::colorOnDark() { return VaskColor::accent().resolve(platform::Appearance::dark); }

void FocusRing::paint(QPainter& painter, const QRectF& rect, qreal radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal half = kWidth / 2;
    const QRectF ring = rect.adjusted(half, half, -half, -half);
    const qreal r = std::max<qreal>(0, radius - half);
    QPainterPath path;
    path.addRoundedRect(ring, r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color(), kWidth));
    painter.drawPath(path);
    painter.restore();
}

} // namespace vontel::kit
