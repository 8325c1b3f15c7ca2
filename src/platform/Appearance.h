#pragma once

#include <QObject>

#include <memory>
#include <optional>

namespace vontel::platform {

enum class Appearance { light, dark };

class DesktopSettings;

// The process-wide light/dark appearance that every adaptive colour resolves against at paint
// time. It follows the desktop's setting once told to, else the application palette (dark when
// the window is darker than its text), unless forced: "VONTEL_SETTINGS_APPEARANCE" set to "dark"
// forces dark for the whole run. current() is safe from any thread; the object itself lives on
// the main thread.
class AppearanceValue : public QObject {
    Q_OBJECT

public:
    static AppearanceValue& shared();

    static Appearance current();
    static bool isDark() { return current() == Appearance::dark; }

    // Forcing wins over the palette until cleared with std::nullopt.
    void setForced(std::optional<Appearance> appearance);
    std::optional<Appearance> forced() const { return m_forced; }

    // Motion is reduced only when the desktop asks for it; tests and settings may set it.
    static bool reduceMotion();
    void setReduceMotion(bool reduce);

    static Appearance appearanceOf(const QPalette& palette);

    // Follows the desktop's appearance and reduce-motion settings from now on, while they change.
    void followDesktop(std::unique_ptr<DesktopSettings> desktop);

signals:
    void changed(vontel::platform::Appearance appearance);
    void reduceMotionChanged(bool reduce);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AppearanceValue();
    ~AppearanceValue() override;
    void refresh();
    void desktopChanged();

    std::optional<Appearance> m_forced;
    std::unique_ptr<DesktopSettings> m_desktop;
};

} // namespace vontel::platform
