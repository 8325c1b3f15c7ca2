/*
 * Keeps each value as a dynamic property on the widget it was set on, and finds it by walking up
 * the parents from the widget that asks, so the nearest one wins. A setter stores the value first
 * and then sends the change event, so a handler that reads it back already gets the new one.
 */
#include "kit/settings/SettingsContext.h"

#include <QApplication>
#include <QVariant>
#include <QWidget>

namespace vontel::kit {

namespace {

constexpr const char* kChromeProperty = "vontelSettingsChrome";
constexpr const char* kTopInsetProperty = "vontelSettingsTopInset";
constexpr const char* kSymbolImagesProperty = "vontelSettingsSymbolImages";

QVariant nearest(const QWidget* widget, const char* property) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant value = w->property(property);
        if (value.isValid())
            return value;
    }
    return {};
}

// Delivery is synchronous: the handlers have run by the time the setter returns. findChildren()
// searches all depths, so descendants that are under a widget with its own value are told as well.
void announce(QWidget* widget) {
    QEvent event(SettingsContext::changeEvent());
    QApplication::sendEvent(widget, &event);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        QEvent childEvent(SettingsContext::changeEvent());
        QApplication::sendEvent(child, &childEvent);
    }
}

template <typename T>
void set(QWidget* widget, const char* property, const T& value) {
    const QVariant old = widget->property(property);
    // An equal value is dropped without an event. A first value gets through even if it equals the
    // default, since the old property is then invalid.
    if (old.isValid() && old.value<T>() == value)
        return;
    widget->setProperty(property, QVariant::fromValue(value));
    announce(widget);
}

} // namespace

SettingsChrome SettingsContext::chrome(const QWidget* widget) {
    const QVariant value = nearest(widget, kChromeProperty);
    return value.isValid() ? value.value<SettingsChrome>() : SettingsChrome::standard();
}

void SettingsContext::setChrome(QWidget* widget, const SettingsChrome& chrome) { set(widget, kChromeProperty, chrome); }

qreal SettingsContext::topInset(const QWidget* widget) {
    const QVariant value = nearest(widget, kTopInsetProperty);
    return value.isValid() ? value.toDouble() : 0.0;
}

void SettingsContext::setTopInset(QWidget* widget, qreal inset) { set(widget, kTopInsetProperty, inset); }

SettingsSymbolImages SettingsContext::symbolImages(const QWidget* widget) {
    const QVariant value = nearest(widget, kSymbolImagesProperty);
    return value.isValid() ? value.value<SettingsSymbolImages>() : SettingsSymbolImages();
}

void SettingsContext::setSymbolImages(QWidget* widget, const SettingsSymbolImages& images) {
    set(widget, kSymbolImagesProperty, images);
}

QEvent::Type SettingsContext::changeEvent() {
    // registerEventType() hands out a new number on each call, so the static keeps one for the
    // whole process.
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace vontel::kit
