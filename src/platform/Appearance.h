#pragma once

#include <QObject>
#include <QPalette>

#include <functional>
#include <memory>
#include <optional>

namespace vontel::platform {

enum class Appearance { light, dark };

class DesktopSettings;

// The process-wide light/dark appearance that every adaptive colour resolves against at paint
// time. It follows the desktop's setting once told to, else the platform's palette (dark when
// the window is darker than its text), unless forced: "VONTEL_SETTINGS_APPEARANCE" set to "dark"
// forces dark for the whole run. Once given a palette source it is also the one source of every
// window's palette: each change installs the source's palette application-wide (every window,
// menu and tooltip repaints with it) before changed() is emitted. current() is safe from any
// thread; the object itself lives on the main thread.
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

    // The application palette for each appearance, installed now and at every change; an empty
    // source leaves the palette to the platform from the next change on.
    using PaletteSource = std::function<QPalette(Appearance)>;
    void setPaletteSource(PaletteSource source);

    // Calls apply now and after every change, while context lives: for views that keep a resolved
    // colour (a label's palette) rather than resolving it when they paint.
    template <typename Apply>
    static QMetaObject::Connection follow(const QObject* context, Apply apply) {
        apply();
        return connect(&shared(), &AppearanceValue::changed, context, [apply] { apply(); });
    }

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
    void installPalette();

    std::optional<Appearance> m_forced;
    std::unique_ptr<DesktopSettings> m_desktop;
    PaletteSource m_paletteSource;
    // The palette the platform (or anyone but us) last gave the application once ours is
    // installed: the fallback answer, as the application's own palette is before.
    std::optional<QPalette> m_platformPalette;
    bool m_installing = false;
};

} // namespace vontel::platform
