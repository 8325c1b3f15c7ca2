/*
 * GoogleTest finds these overloads by argument-dependent lookup, so they stay in the global
 * namespace, where the Qt types live.
 */
#pragma once

// Readable GoogleTest failure output for Qt values.
#include <QByteArray>
#include <QRect>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray& bytes, std::ostream* out) {
    *out << '"' << bytes.toStdString() << '"';
}

// A 30 by 40 rectangle at (1, 2) prints as QRect(1, 2, 30x40).
inline std::ostream& operator<<(std::ostream& out, const QRect& rect) {
    return out << "QRect(" << rect.x() << ", " << rect.y() << ", " << rect.width() << "x" << rect.height() << ")";
}
