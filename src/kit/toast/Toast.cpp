/*
 * Shows a brief message in a floating panel near the top of a screen and takes it away again.
 * Toast::show picks a screen, retires the toast that is up, then puts a ToastView in a new panel
 * and starts its entrance. From there one stage books the next on the scheduler: the entrance
 * books the fade, the fade books the removal. The pointer behind currentToast() keeps toasts to
 * one at a time, and both ways out clear it before the object is deleted.
 */
#include "kit/toast/Toast.h"

#include "kit/WorkScheduler.h"
#include "kit/screens/ScreenChanges.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SystemFont.h"
#include "platform/Appearance.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace vontel::kit {

namespace {

constexpr qreal kTextSize = 14;
constexpr qreal kSymbolSize = 15;
constexpr qreal kSpacing = 8;
constexpr qreal kLeadingWithSymbol = 14;
constexpr qreal kLeading = 18;
constexpr qreal kTrailing = 18;
constexpr qreal kVertical = 12;
constexpr qreal kCornerRadius = 13;
const QColor kSurface = QColor::fromRgbF(0.13f, 0.13f, 0.145f, 1.0f);

// Returned by reference so that callers can assign it. It doesn't own the toast, which deletes
// itself.
Toast*& currentToast() {
    static Toast* toast = nullptr;
    return toast;
}

// Fast at first and slow to settle; the segment must end at (1, 1) for the curve to be complete.
QEasingCurve easeOutQuart() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.165, 0.84), QPointF(0.44, 1.0), QPointF(1, 1));
    return curve;
}

} // namespace

ToastView::ToastView(const QString& message, std::optional<QString> symbol, QColor symbolColor, QWidget* parent)
    : QWidget(parent), m_message(message), m_symbol(std::move(symbol)), m_symbolColor(symbolColor) {
    // The message is painted by hand, with no label widget to carry it, so assistive tools read it
    // from here.
    setAccessibleName(message);
    setAttribute(Qt::WA_TranslucentBackground);
}

// Mirrors the horizontal steps of paintEvent, so a change to one needs the other. Without a
// symbol, a text 100.3 wide gives 18 + 101 + 18 = 137, and painting then leaves 137 - 18 - 18 =
// 101 for it, enough to show it whole.
QSize ToastView::sizeHint() const {
    const QFontMetricsF metrics(systemFont(kTextSize, QFont::DemiBold));
    qreal width = (m_symbol ? kLeadingWithSymbol : kLeading) + std::ceil(metrics.horizontalAdvance(m_message)) + kTrailing;
    if (m_symbol)
        width += SettingsSymbol::side(kSymbolSize) + kSpacing;
    const qreal height = kVertical * 2 + std::max<qreal>(metrics.height(), m_symbol ? SettingsSymbol::side(kSymbolSize) : 0);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void ToastView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath surface;
    surface.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    p.fillPath(surface, kSurface);
    QPainterPath border;
    // Half a unit in, so the 1-wide stroke lies wholly inside the widget; the radius shrinks by
    // the same half to stay concentric with the surface.
    border.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
    p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    p.drawPath(border);

    qreal x = m_symbol ? kLeadingWithSymbol : kLeading;
    const qreal mid = height() / 2.0;
    if (m_symbol) {
        const qreal side = SettingsSymbol::side(kSymbolSize);
        SettingsSymbol::paint(p, this, *m_symbol, QPointF(x + side / 2, mid), kSymbolSize, QFont::DemiBold,
                              m_symbolColor);
        x += side + kSpacing;
    }
    p.setPen(Qt::white);
    p.setFont(systemFont(kTextSize, QFont::DemiBold));
    const QRectF text(x, 0, width() - x - kTrailing, height());
    // Elision sets in when frameFor has made the panel narrower than sizeHint asked for.
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(m_message, Qt::ElideRight, text.width()));
}

// QRect::center() rounds down: a screen 1920 wide from 0 has its centre at 959, so the 1 brings it
// to 960, and a toast 200 wide starts at 860. The height isn't limited, only the width.
QRect Toast::frameFor(QSize size, const QRect& screen, const QRect& available) {
    const int width = std::min(size.width(), available.width() - kSideMargin);
    return QRect(screen.center().x() + 1 - width / 2, available.top() + kTopGap, width, size.height());
}

QRect Toast::frameOnScreens(QSize size, const QRect& current, const QList<ScreenArea>& screens, QPoint pointer) {
    const std::optional<qsizetype> chosen = screenFor(current, screens, pointer);
    if (!chosen)
        return current;
    return frameFor(size, screens.at(*chosen).frame, screens.at(*chosen).available);
}

// The panel has no parent, so the destructor has to delete it; the layout makes the view the
// panel's child, and it goes with the panel.
Toast::Toast(ToastView* view, QScreen* screen) {
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                           Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setAttribute(Qt::WA_TransparentForMouseEvents);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // Kept as the view asked for it, before the width limit, so that a toast narrowed on a small
    // screen regains its width on a larger one.
    m_size = view->sizeHint();
    m_target = frameFor(m_size, screen->geometry(), screen->availableGeometry());
    panel->setGeometry(m_target);
    m_panel = panel;
    followScreenChanges(this, [this] { screensChanged(); });
}

// The offset from the resting place is taken before m_target changes: a panel 12 above its old
// rest continues 12 above the new one instead of jumping.
void Toast::screensChanged() {
    const QRect target = frameOnScreens(m_size, m_target, screenAreas(), QCursor::pos());
    if (target == m_target || !m_panel)
        return;
    // A running slide-in reads the new resting frame at its next step.
    const QPoint slide = m_panel->pos() - m_target.topLeft();
    m_target = target;
    m_panel->setGeometry(m_target.translated(slide));
}

Toast::~Toast() { delete m_panel; }

Toast* Toast::current() { return currentToast(); }

void Toast::show(const QString& message, std::optional<QString> symbol, QColor symbolColor, QScreen* screen) {
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen && !QGuiApplication::screens().isEmpty())
        screen = QGuiApplication::screens().first();
    // With no screen at all, the current toast is left as it is.
    if (!screen)
        return;
    // The old toast goes first, since its dismissal clears the pointer that the new one is about
    // to take.
    if (Toast* old = currentToast())
        old->dismissNow();
    auto* toast = new Toast(new ToastView(message, std::move(symbol), symbolColor), screen);
    currentToast() = toast;
    toast->present();
}

void Toast::dismiss() {
    if (Toast* toast = currentToast())
        toast->dismissNow();
}

void Toast::present() {
    const bool reduced = platform::AppearanceValue::reduceMotion();
    // Opacity and starting position are set before show(), so the panel never flashes at its
    // resting place. With reduced motion it fades in where it rests.
    m_panel->setWindowOpacity(0);
    if (!reduced)
        m_panel->move(m_target.topLeft() - QPoint(0, kSlide));
    m_panel->show();
    auto* appear = new QVariantAnimation(this);
    appear->setStartValue(0.0);
    appear->setEndValue(1.0);
    appear->setDuration(reduced ? kReducedAppearMs : kAppearMs);
    appear->setEasingCurve(reduced ? QEasingCurve(QEasingCurve::InOutQuad) : easeOutQuart());
    connect(appear, &QVariantAnimation::valueChanged, this, [this, reduced](const QVariant& v) {
        // Once the fade has begun, a late step of the entrance must not raise the opacity again.
        if (!m_panel || m_fading)
            return;
        const qreal t = v.toReal();
        m_panel->setWindowOpacity(t);
        // The distance left shrinks with t: 20 above at 0, 10 at 0.5, none at 1.
        if (!reduced)
            m_panel->move(m_target.topLeft() - QPoint(0, int(std::lround(kSlide * (1 - t)))));
    });
    appear->start(QAbstractAnimation::DeleteWhenStopped);

    // The two seconds count from here, appearing included.
    QPointer<Toast> self(this);
    // The handle is kept so that dismissNow can cancel the task; the guarded pointer covers a task
    // that still runs after the toast is gone.
    m_dismissTask = WorkScheduler::current().schedule(std::chrono::milliseconds(kShownMs), [self] {
        if (self)
            self->fadeOut();
    });
}

void Toast::fadeOut() {
    m_fading = true;
    auto* fade = new QVariantAnimation(this);
    // Starts from the opacity reached so far, so a toast still appearing doesn't jump to full
    // first.
    fade->setStartValue(m_panel ? m_panel->windowOpacity() : 1.0);
    fade->setEndValue(0.0);
    fade->setDuration(kFadeMs);
    fade->setEasingCurve(easeOutQuart());
    connect(fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_panel)
            m_panel->setWindowOpacity(v.toReal());
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // The removal runs on the kit's scheduler, so it follows the same clock as the dismissal.
    QPointer<Toast> self(this);
    m_removeTask = WorkScheduler::current().schedule(std::chrono::milliseconds(kFadeMs), [self] {
        if (!self)
            return;
        if (self->m_panel)
            self->m_panel->hide();
        // Cleared only while it still names this toast, so a successor is never dropped.
        if (currentToast() == self)
            currentToast() = nullptr;
        // Deferred, because this callback belongs to a task that the toast itself holds.
        self->deleteLater();
    });
}

// Works at any stage: a task not yet booked is null and skipped. The panel is hidden here because
// deleteLater acts only once control is back in the event loop.
void Toast::dismissNow() {
    if (m_dismissTask)
        m_dismissTask->cancel();
    if (m_removeTask)
        m_removeTask->cancel();
    if (m_panel)
        m_panel->hide();
    if (currentToast() == this)
        currentToast() = nullptr;
    deleteLater();
}

} // namespace vontel::kit
