/*
 * Checks how a key press becomes a shortcut value, how that value is written as text, and which
 * shortcuts the named actions start with. Key events are built by hand and passed straight to the
 * conversion, so no window or keyboard takes part. Portable text is tested in both directions,
 * because parsing it must give back the value it came from, while display text is only compared
 * with what a user should see.
 */
#include "platform/Shortcut.h"
#include "state/ShortcutNames.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

using vontel::platform::Shortcut;

namespace {

struct KeyEventCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    // Empty means the press must give no shortcut, as for a modifier pressed alone or key code 0.
    std::optional<Shortcut> expected;
};

TEST(Shortcut, FromKeyEvent) {
    const KeyEventCase cases[] = {
        {"control and a digit", Qt::Key_1, Qt::ControlModifier, Shortcut(Qt::Key_1, Qt::ControlModifier)},
        {"shift, control and a letter", Qt::Key_G, Qt::ShiftModifier | Qt::ControlModifier,
         Shortcut(Qt::Key_G, Qt::ShiftModifier | Qt::ControlModifier)},
        {"all four modifiers", Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier,
         Shortcut(Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)},
        {"keypad digit counts as the digit", Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier,
         Shortcut(Qt::Key_1, Qt::ControlModifier)},
        {"function key alone", Qt::Key_F5, Qt::NoModifier, Shortcut(Qt::Key_F5, Qt::NoModifier)},
        {"escape with control", Qt::Key_Escape, Qt::ControlModifier, Shortcut(Qt::Key_Escape, Qt::ControlModifier)},
        {"lone control", Qt::Key_Control, Qt::ControlModifier, std::nullopt},
        {"lone shift", Qt::Key_Shift, Qt::ShiftModifier, std::nullopt},
        {"lone super", Qt::Key_Super_L, Qt::MetaModifier, std::nullopt},
        {"caps lock", Qt::Key_CapsLock, Qt::NoModifier, std::nullopt},
        {"unknown key", Qt::Key_unknown, Qt::ControlModifier, std::nullopt},
        {"no key at all", 0, Qt::ControlModifier, std::nullopt},
    };
    for (const KeyEventCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(Shortcut::fromKeyEvent(event), c.expected);
    }
}

// Modifier flags are a set of bits, so the order in which they are joined here is lost. The text
// has its own order: Shift | Control must still read Ctrl+Shift+G.
TEST(Shortcut, DisplayTextPutsModifiersBeforeTheKey) {
    EXPECT_EQ(Shortcut(Qt::Key_1, Qt::ControlModifier).displayText(), "Ctrl+1");
    EXPECT_EQ(Shortcut(Qt::Key_G, Qt::ShiftModifier | Qt::ControlModifier).displayText(), "Ctrl+Shift+G");
    EXPECT_EQ(Shortcut(Qt::Key_T, Qt::AltModifier | Qt::ControlModifier).displayText(), "Ctrl+Alt+T");
    EXPECT_EQ(Shortcut(Qt::Key_F12, Qt::NoModifier).displayText(), "F12");
}

TEST(Shortcut, PortableTextRoundTrips) {
    // Comma and plus are the hard cases, because the text form itself uses a comma between
    // combinations and a plus between keys. The last two go beyond ASCII, where the key code is
    // the character's Unicode number.
    const Shortcut cases[] = {
        Shortcut(Qt::Key_1, Qt::ControlModifier),
        Shortcut(Qt::Key_Comma, Qt::MetaModifier | Qt::ControlModifier),
        Shortcut(Qt::Key_Plus, Qt::ControlModifier),
        Shortcut(Qt::Key_Semicolon, Qt::AltModifier),
        Shortcut(Qt::Key_QuoteDbl, Qt::ControlModifier | Qt::ShiftModifier),
        Shortcut(Qt::Key_Space, Qt::ControlModifier),
        Shortcut(Qt::Key_F35, Qt::NoModifier),
        Shortcut(Qt::Key_Udiaeresis, Qt::ControlModifier),
        Shortcut(Qt::Key(0x0416), Qt::ControlModifier), // Cyrillic Zhe
    };
    for (const Shortcut& s : cases) {
        SCOPED_TRACE(s.portableText().toStdString());
        EXPECT_EQ(Shortcut::fromPortableText(s.portableText()), s);
    }
}

TEST(Shortcut, TextThatIsNotOneKeyIsNoShortcut) {
    // "Ctrl+" and "Ctrl+Shift" hold modifiers but no key, and "Ctrl+1, Ctrl+2" is a sequence of
    // two combinations in Qt's notation. "Num+Ctrl+1" carries the keypad modifier, which a key
    // event may have but a parsed text may not.
    for (const char* text : {"", "garbage", "Ctrl+", "Ctrl+Shift", "Ctrl+1, Ctrl+2", "Num+Ctrl+1"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Shortcut::fromPortableText(QString::fromUtf8(text)), std::nullopt);
    }
}

TEST(ShortcutNames, TheFiveNamesInOrderWithTheirDefaults) {
    namespace names = vontel::ShortcutNames;
    QStringList seen;
    // Joining id and default into one string checks order, number and values in a single
    // comparison; a name without a default would show up as "id=".
    for (const auto& name : names::all())
        seen << name.id + '=' + (name.defaultShortcut ? name.defaultShortcut->portableText() : QString());
    EXPECT_EQ(seen, QStringList({"translateClipboard=Ctrl+1", "openTranslation=Ctrl+2", "openGrammar=Ctrl+3",
                                 "checkGrammar=Ctrl+Shift+G", "translate=Ctrl+Alt+T"}));
}

} // namespace
