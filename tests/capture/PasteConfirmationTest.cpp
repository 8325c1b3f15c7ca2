/*
 * Feeds a table of before and after screen texts to PasteConfirmation::arrived as plain strings
 * and compares each answer with the row's expected one, so no terminal, window or clipboard is
 * involved.
 */
#include "capture/PasteConfirmation.h"

#include <gtest/gtest.h>

using namespace vontel;

namespace {

// A terminal's screen before and after its paste key: the paste arrived where the text shows once more.
TEST(PasteConfirmationTest, ThePasteArrivedWhereItsTextShowsOnceMore) {
    struct Row {
        const char* name;
        const char* before;
        const char* after;
        const char* pasted;
        bool arrived;
    };
    // Finding the text on the later screen is not enough: with "bold" there twice before, two
    // afterwards means nothing arrived and three means the paste did.
    const Row rows[] = {
        {"typed at the prompt", "$ echo typed-\n\n", "$ echo typed-bold\n\n", "bold", true},
        {"nothing typed (a key bound twice)", "$ echo typed-\n\n", "$ echo typed-\n\n", "bold", false},
        {"the text shown already, nothing typed", "$ echo bold\nbold\n$ ", "$ echo bold\nbold\n$ ", "bold", false},
        {"the text shown already, typed once more", "$ echo bold\nbold\n$ ", "$ echo bold\nbold\n$ bold", "bold",
         true},
        {"only part of it typed", "$ ", "$ bo", "bold", false},
        {"the screen scrolled the prompt away", "$ echo typed-\n", "line\nline\n", "bold", false},
    };
    for (const Row& row : rows) {
        // A failed expectation does not end the loop, so the row's name is what tells which
        // screens failed.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PasteConfirmation::arrived(QString::fromUtf8(row.before), QString::fromUtf8(row.after),
                                             QString::fromUtf8(row.pasted)),
                  row.arrived);
    }
}

} // namespace
