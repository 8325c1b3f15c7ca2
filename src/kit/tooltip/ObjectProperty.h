#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace vontel::kit {

// A property naming an object that may be deleted before its holder: it reads as null once the
// object is gone, never as a freed address.
inline void setObjectProperty(QObject* holder, const char* name, QObject* object) {
    holder->setProperty(name, QVariant::fromValue(QPointer<QObject>(object)));
}

template <typename T>
T* objectProperty(const QObject* holder, const char* name) {
    return qobject_cast<T*>(holder->property(name).value<QPointer<QObject>>().data());
}

} // namespace vontel::kit
