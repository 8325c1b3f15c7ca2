/*
 * Settles one light or dark answer from, in order, a forced value, the desktop's preference and
 * the application palette. New input from any of them leads to refresh(), which stores the result
 * and, only when it differs, installs the matching palette and emits changed(). Palette changes
 * made elsewhere arrive through the event filter. The results sit in atomics outside the object,
 * so the static getters need no instance.
 */
#include "platform/Appearance.h"

#include "platform/DesktopSettings.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <atomic>

namespace vontel::platform {

namespace {

std::atomic<Appearance> g_current{Appearance::light};
std::atomic<bool> g_reduceMotion{false};

} // namespace

AppearanceValue& AppearanceValue::shared() {
    // Never deleted, so it stays valid while other static objects are destroyed at exit.
    static AppearanceValue* value = new AppearanceValue;
    return *value;
}

AppearanceValue::AppearanceValue() {
    if (qgetenv("VONTEL_SETTINGS_APPEARANCE") == "dark")
        m_forced = Appearance::dark;
    // The filter is installed only here, so the application object must exist before the first
    // call to shared().
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
    refresh();
}

// Defined here because the header only forward-declares DesktopSettings, which unique_ptr needs
// complete to delete.
AppearanceValue::~AppearanceValue() = default;

void AppearanceValue::followDesktop(std::unique_ptr<DesktopSettings> desktop) {
    m_desktop = std::move(desktop);
    if (m_desktop)
        connect(m_desktop.get(), &DesktopSettings::changed, this, &AppearanceValue::desktopChanged);
    // Applies the settings as they stand; a null desktop falls back to the palette and turns
    // reduced motion off.
    desktopChanged();
}

void AppearanceValue::desktopChanged() {
    refresh();
    setReduceMotion(m_desktop && m_desktop->preferences().reduceMotion.value_or(false));
}

Appearance AppearanceValue::current() {
    return g_current.load(std::memory_order_acquire);
}

void AppearanceValue::setForced(std::optional<Appearance> appearance) {
    m_forced = appearance;
    refresh();
}

bool AppearanceValue::reduceMotion() {
    return g_reduceMotion.load(std::memory_order_acquire);
}

void AppearanceValue::setReduceMotion(bool reduce) {
    if (g_reduceMotion.exchange(reduce) != reduce)
        emit reduceMotionChanged(reduce);
}

Appearance AppearanceValue::appearanceOf(const QPalette& palette) {
    // Window lightness 30 with text lightness 220 gives dark; equal values give light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? Appearance::dark
               : Appearance::light;
}

void AppearanceValue::setPaletteSource(PaletteSource source) {
    // Taken once, before our own palette goes in; otherwise refresh() would judge the appearance
    // by a palette we chose ourselves.
    if (!m_platformPalette && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        m_platformPalette = QGuiApplication::palette();
    m_paletteSource = std::move(source);
    installPalette();
}

bool AppearanceValue::eventFilter(QObject* watched, QEvent* event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange &&
        !m_installing) {
        m_platformPalette = QGuiApplication::palette();
        // refresh() installs the palette itself when the appearance changes; the comparison avoids
        // doing it twice.
        const Appearance before = current();
        refresh();
        // Someone else's palette replaced ours without changing the appearance: ours again.
        if (current() == before)
            installPalette();
    }
    return QObject::eventFilter(watched, event);
}

void AppearanceValue::installPalette() {
    if (!m_paletteSource || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QPalette palette = m_paletteSource(current());
    // Keeps eventFilter() from recording our own palette as the platform's.
    m_installing = true;
    QGuiApplication::setPalette(palette);
    m_installing = false;
}

void AppearanceValue::refresh() {
    Appearance next = Appearance::light;
    if (m_forced)
        next = *m_forced;
    else if (const std::optional<Appearance> desktop = m_desktop ? m_desktop->preferences().appearance : std::nullopt)
        next = *desktop;
    else if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        next = appearanceOf(m_platformPalette ? *m_platformPalette : QGuiApplication::palette());
    // Stored before installing, because installPalette() passes current() to the source.
    if (g_current.exchange(next) != next) {
        installPalette();
        emit changed(next);
    }
}

} // namespace vontel::platform
