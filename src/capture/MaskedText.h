#pragma once

#include <QString>

namespace vontel {

// A hidden field holds a password or a key: a text much longer is no mask.
constexpr int kMaxMaskedLength = 1024;

// Whether text is nothing but a mask, as a field that draws its text hidden shows it and offers it as
// its selection (GTK's and Qt's dots).
inline bool isMask(const QString& text) {
    if (text.isEmpty())
        return false;
    for (const QChar character : text) {
        if (character != QChar(0x25CF) && character != QChar(0x2022))
            return false;
    }
    return true;
}

} // namespace vontel
