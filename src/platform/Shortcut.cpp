/*
 * Builds key combinations from key presses and stored text, and writes them back as text through
 * QKeySequence. Both factories end in makeShortcut, which turns away keys that cannot form a
 * combination; the constructor itself checks no key and only trims the modifiers.
 */
#include "Shortcut.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace vontel::platform {

namespace {

// Other modifiers are masked off in the constructor, so Ctrl+5 on the keypad, which Qt marks with
// KeypadModifier, equals Ctrl+5 on the main row.
constexpr Qt::KeyboardModifiers kShortcutModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool modifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
    case Qt::Key_Direction_L:
    case Qt::Key_Direction_R:
        return true;
    default:
        return false;
    }
}

std::optional<Shortcut> makeShortcut(int key, Qt::KeyboardModifiers modifiers) {
    if (key == 0 || key == Qt::Key_unknown || modifierKey(key))
        return std::nullopt;
    return Shortcut(Qt::Key(key), modifiers);
}

QKeySequence toSequence(const Shortcut& s) { return QKeySequence(QKeyCombination(s.modifiers(), s.key())); }

} // namespace

bool Shortcut::isModifierKey(int key) { return modifierKey(key); }

Shortcut::Shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers)
    : m_key(key), m_modifiers(modifiers & kShortcutModifiers) {}

QString Shortcut::displayText() const { return toSequence(*this).toString(QKeySequence::NativeText); }

QString Shortcut::portableText() const { return toSequence(*this).toString(QKeySequence::PortableText); }

std::optional<Shortcut> Shortcut::fromPortableText(const QString& text) {
    const QKeySequence sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
    // Empty text gives a count of 0 and a chord such as "Ctrl+K, Ctrl+C" gives 2; neither is a
    // single combination.
    if (sequence.count() != 1)
        return std::nullopt;
    const QKeyCombination combination = sequence[0];
    // Text with a foreign modifier is refused as a whole, whereas a key event merely loses it in
    // the constructor.
    if ((combination.keyboardModifiers() & ~kShortcutModifiers) != Qt::NoModifier)
        return std::nullopt;
    return makeShortcut(combination.key(), combination.keyboardModifiers());
}

std::optional<Shortcut> Shortcut::fromKeyEvent(const QKeyEvent& event) {
    return makeShortcut(event.key(), event.modifiers());
}

} // namespace vontel::platform
