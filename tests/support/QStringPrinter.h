#pragma once

// Lets GoogleTest print QString values as text in failure messages.

#include <QString>

#include <ostream>

inline void PrintTo(const QString& string, std::ostream* os) {
    *os << '"' << string.toStdString() << '"';
}
