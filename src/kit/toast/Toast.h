#pragma once

#include "kit/screens/ScreenPlacement.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScreen;
class QVariantAnimation;

namespace vontel::kit {

class ScheduledWork;

// The toast's content: an optional symbol in its colour and one line of white semibold text on a
// dark rounded surface.
class ToastView : public QWidget {
    Q_OBJECT
public:
    ToastView(const QString& message, std::optional<QString> symbol, QColor symbolColor, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_message;
    std::optional<QString> m_symbol;
    QColor m_symbolColor;
};

// A short message near the top of a screen for about two seconds, then fading away. It never takes
// focus or mouse input; at most one exists, and a new one replaces the current one at once. When
// the screens change it rests again near the top of its screen, or of another one when its screen
// is gone. The dismissal runs on WorkScheduler::current(). Main thread.
class Toast : public QObject {
    Q_OBJECT
public:
    static constexpr int kShownMs = 2000;
    static constexpr int kAppearMs = 200;
    static constexpr int kReducedAppearMs = 120;
    static constexpr int kFadeMs = 150;
    static constexpr int kSlide = 20;
    static constexpr int kTopGap = 40;
    static constexpr int kSideMargin = 80;

    static void show(const QString& message, std::optional<QString> symbol = std::nullopt,
                     QColor symbolColor = Qt::white, QScreen* screen = nullptr);
    static void dismiss();
    static Toast* current();

    QWidget* panel() const { return m_panel; }
    bool isFading() const { return m_fading; }
    // The panel's resting frame in screen coordinates.
    QRect targetFrame() const { return m_target; }
    // Where a toast of `size` rests on a screen: centred on the full width, its top 40 pt below the
    // top of the available area; no wider than the available width minus 80.
    static QRect frameFor(QSize size, const QRect& screen, const QRect& available);
    // Where a toast of `size` that rests at `current` rests on `screens`: on the screen that holds
    // most of it, else the one under the pointer, else the primary one. `current` itself without
    // screens.
    static QRect frameOnScreens(QSize size, const QRect& current, const QList<ScreenArea>& screens, QPoint pointer);
    // Rests again on Qt's screens as they are now; Qt's screens are watched, tests call it directly.
    void screensChanged();

private:
    Toast(ToastView* view, QScreen* screen);
    ~Toast() override;
    void present();
    void fadeOut();
    void dismissNow();

    QPointer<QWidget> m_panel;
    QRect m_target;
    QSize m_size;
    std::shared_ptr<ScheduledWork> m_dismissTask;
    std::shared_ptr<ScheduledWork> m_removeTask;
    bool m_fading = false;
};

} // namespace vontel::kit
