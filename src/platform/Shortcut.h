#pragma once

#include <QHashFunctions>
#include <QString>
#include <Qt>

#include <optional>

class QKeyEvent;

namespace vontel::platform {

// A global key combination: one key and its modifiers, in Qt's terms (Ctrl, Alt, Shift, Meta).
// Equal when both the key and the modifiers are equal.
class Shortcut {
public:
    Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers);

    Qt::Key key() const { return m_key; }
    Qt::KeyboardModifiers modifiers() const { return m_modifiers; }

    // The modifiers followed by the key, as the desktop writes them ("Ctrl+Shift+G").
    QString displayText() const;

    // The form kept in the settings; fromPortableText reads it back, none when it is not one key.
    QString portableText() const;
    static std::optional<Shortcut> fromPortableText(const QString& text);

    // Whether the key is a modifier or a lock key (Caps Lock, Num Lock, Scroll Lock), which never
    // forms a combination on its own.
    static bool isModifierKey(int key);
    // The combination a key press forms; none for a lone modifier key or an unknown key.
    static std::optional<Shortcut> fromKeyEvent(const QKeyEvent& event);

    friend bool operator==(const Shortcut& a, const Shortcut& b) {
        return a.m_key == b.m_key && a.m_modifiers == b.m_modifiers;
    }
    friend bool operator!=(const Shortcut& a, const Shortcut& b) { return !(a == b); }
    friend size_t qHash(const Shortcut& s, size_t seed = 0) {
        return qHashMulti(seed, int(s.m_key), s.m_modifiers.toInt());
    }

private:
    Qt::Key m_key;
    Qt::KeyboardModifiers m_modifiers;
};

} // namespace vontel::platform
