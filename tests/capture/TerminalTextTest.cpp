#include "capture/TerminalText.h"

#include <gtest/gtest.h>

using namespace vontel;

namespace {

// What a terminal is given is what the user saw in the panel: nothing that runs, obeys or hides.
TEST(TerminalTextTest, OnlyALineOfVisibleTextIsFitForATerminal) {
    struct Case {
        const char* name;
        QString text;
        bool unfit;
    };
    const auto after = [](char32_t c) { return QStringLiteral("echo a") + QString::fromUcs4(&c, 1); };
    const std::vector<Case> cases = {
        {"a plain line", QStringLiteral("echo a"), false},
        {"letters of other scripts", QStringLiteral("echo \u05e9\u05dc\u05d5\u05dd \u4f60\u597d \U0001F600"), false},
        {"a combining accent on its letter", QStringLiteral("echo e\u0301"), false},
        {"a line feed", QStringLiteral("echo a\ntouch b"), true},
        {"a carriage return", QStringLiteral("echo a\rtouch b"), true},
        {"a tab", QStringLiteral("echo a\tb"), true},
        {"an escape", QStringLiteral("echo a\x1b[201~"), true},
        {"a C1 control (NEL)", after(0x85), true},
        {"a line separator", after(0x2028), true},
        {"a paragraph separator", after(0x2029), true},
        {"a right-to-left override", after(0x202E), true},
        {"a zero-width space", after(0x200B), true},
        {"a Hangul filler", after(0x3164), true},
        {"a tag character", after(0xE0041), true},
        // Ignorable by Unicode's own property, outside the format characters.
        {"a combining grapheme joiner", after(0x034F), true},
        {"a Khmer inherent vowel", after(0x17B4), true},
        {"a variation selector", after(0xFE0F), true},
        {"an unassigned ignorable code point", after(0xE0FFF), true},
        // A blank that is no space: it shows nothing at all.
        {"a braille blank", after(0x2800), true},
        // Spaces show as spaces: a French or a Chinese result holds them.
        {"a no-break space", QStringLiteral("echo Bonjour\u00a0!"), false},
        {"an ideographic space", QStringLiteral("echo \u4f60\u597d\u3000\u4e16\u754c"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unfitForTerminal(c.text), c.unfit);
    }
}

} // namespace
