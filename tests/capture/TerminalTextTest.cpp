#include "capture/TerminalText.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>

#include <functional>
#include <string>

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
        {"the null notehead", after(0x1D159), true},
        {"a private use character", after(0xE000), true},
        {"an unassigned code point", after(0x0378), true},
        // Spaces show as spaces: a French or a Chinese result holds them.
        {"a no-break space", QStringLiteral("echo Bonjour\u00a0!"), false},
        {"an ideographic space", QStringLiteral("echo \u4f60\u597d\u3000\u4e16\u754c"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unfitForTerminal(c.text), c.unfit);
    }
}

// The classes a line may hold or not, each by Unicode's properties as ICU has them: every code point of
// the class, or the first ones where it is large, in a line that runs two commands if the terminal draws
// the code point as nothing or as a box over the semicolon.
TEST(TerminalTextTest, WhatALineMayHoldGoesByUnicodesProperties) {
    struct Class {
        const char* name;
        std::function<bool(UChar32)> member;
        bool unfit;
    };
    const auto category = [](uint32_t mask) {
        return [mask](UChar32 c) { return (U_GET_GC_MASK(c) & mask) != 0; };
    };
    const auto ignorable = [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT); };
    // Unicode's names for what holds a place and draws nothing.
    const auto fillerOrBlank = [](UChar32 c) {
        char name[128];
        UErrorCode error = U_ZERO_ERROR;
        u_charName(c, U_UNICODE_CHAR_NAME, name, int32_t(sizeof name), &error);
        const std::string named = U_SUCCESS(error) ? name : "";
        return c == 0x1D159 || named.find("FILLER") != std::string::npos ||
               (named.size() > 6 && named.compare(named.size() - 6, 6, " BLANK") == 0);
    };
    const auto drawn = [=](uint32_t mask) {
        return [=](UChar32 c) { return (U_GET_GC_MASK(c) & mask) != 0 && !ignorable(c) && !fillerOrBlank(c); };
    };
    const std::vector<Class> classes = {
        {"unassigned", category(U_GC_CN_MASK), true},
        {"private use", category(U_GC_CO_MASK), true},
        {"controls", category(U_GC_CC_MASK), true},
        {"format characters", category(U_GC_CF_MASK), true},
        {"line and paragraph separators", category(U_GC_ZL_MASK | U_GC_ZP_MASK), true},
        {"default ignorable", ignorable, true},
        {"fillers and blanks", fillerOrBlank, true},
        {"letters", drawn(U_GC_L_MASK), false},
        {"numbers", drawn(U_GC_N_MASK), false},
        {"punctuation", drawn(U_GC_P_MASK), false},
        {"symbols", drawn(U_GC_S_MASK), false},
        {"spaces", drawn(U_GC_ZS_MASK), false},
    };
    constexpr int kEnough = 3000;
    for (const Class& c : classes) {
        SCOPED_TRACE(c.name);
        int seen = 0;
        for (UChar32 code = 0x20; code <= 0x10FFFF && seen < kEnough; ++code) {
            // A lone surrogate is no character a text holds.
            if (!c.member(code) || U_IS_SURROGATE(code))
                continue;
            ++seen;
            // Not through a decoder, which drops a byte order mark.
            QString character;
            if (QChar::requiresSurrogates(char32_t(code)))
                character.append(QChar(QChar::highSurrogate(char32_t(code)))).append(QChar(QChar::lowSurrogate(char32_t(code))));
            else
                character.append(QChar(char16_t(code)));
            const QString line = QStringLiteral("echo shown") + character + QStringLiteral("; touch RAN");
            EXPECT_EQ(unfitForTerminal(line), c.unfit) << std::hex << "U+" << code;
        }
        EXPECT_GT(seen, 0);
    }
}

// A mark draws on the character before it: on a letter or a number that is writing; on a semicolon, a
// space or at the start it makes what shows something else than what runs.
TEST(TerminalTextTest, AMarkOnlyOnALetterOrANumber) {
    struct Case {
        const char* name;
        QString text;
        bool unfit;
    };
    const std::vector<Case> cases = {
        {"an acute accent on a letter", QStringLiteral("echo caf\u0065\u0301"), false},
        {"two marks on a letter", QStringLiteral("echo a\u0301\u0323"), false},
        {"a Devanagari vowel sign", QStringLiteral("echo \u0928\u092e\u0938\u094d\u0924\u0947"), false},
        {"a Thai vowel above", QStringLiteral("echo \u0e01\u0e34"), false},
        {"a mark on a number", QStringLiteral("echo 1\u20e3"), false},
        {"a long stroke over a semicolon", QStringLiteral("echo a;\u0338 touch RAN"), true},
        {"an enclosing circle on a space", QStringLiteral("echo a \u20dd"), true},
        {"a mark at the start", QStringLiteral("\u0301echo a"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(unfitForTerminal(c.text), c.unfit);
    }
}

} // namespace
