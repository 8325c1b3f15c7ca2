#include "capture/AccessibilityReaderClient.h"

#include "CaptureRuns.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeWindowManager.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <limits>
#include <map>

namespace vontel::platform {
void PrintTo(const BottomLeftRect& rect, std::ostream* out) { *out << describe(rect).toStdString(); }
} // namespace vontel::platform

using namespace vontel;
using namespace vontel::platform;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<Screen> twoScreens() {
    // A 1920 × 1080 primary and a 1280 × 1024 screen to its right, bottoms aligned.
    return {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}, {{1920, 0, 1280, 1024}, {1920, 0, 1280, 1024}}};
}

class AccessibilityReaderClientTest : public ::testing::Test {
protected:
    AccessibilityReaderClientTest() {
        screens.screenList = twoScreens();
        windows.active = WindowId{7};
        windows.processIds.insert(7, 4242);
        accessibility.trusted = true;
    }

    std::shared_ptr<FakeElementNode> chain(int length) {
        std::shared_ptr<FakeElementNode> top;
        std::shared_ptr<FakeElementNode> node;
        for (int i = 0; i < length; ++i) {
            auto next = std::make_shared<FakeElementNode>();
            if (node)
                node->parent = next;
            else
                top = next;
            node = next;
        }
        return top;
    }
    std::shared_ptr<FakeElementNode> nth(std::shared_ptr<FakeElementNode> node, int index) {
        while (index-- > 0)
            node = node->parent;
        return node;
    }

    // The service once a read has asked the platform afresh: the anchor's, or the focus's, which
    // alone reads the selected text.
    const AccessibilityReaderClient& asked(AccessibilityReaderClient::Reading what = AccessibilityReaderClient::Reading::anchor) {
        EXPECT_TRUE(test::readNow(service, what));
        return service;
    }

    // Reads as a capture's step does, with the text the capture took when it is given; the getters then
    // answer from what the read found.
    void readInCapture(AccessibilityReaderClient::Reading what, const std::optional<QString>& captured = std::nullopt) {
        service.beginCapture();
        if (captured)
            service.setCapturedText(*captured);
        QObject context;
        bool ready = false;
        service.read(what, &context, [&ready] { ready = true; });
        QElapsedTimer timer;
        timer.start();
        while (!ready && !timer.hasExpired(5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(ready);
    }

    FakeAccessibility accessibility;
    FakeWindowManager windows;
    FakeScreenInfo screens;
    QTemporaryDir proc;
    AccessibilityReaderClient service{accessibility, windows, screens, proc.path()};
};

const QChar kObject(0xFFFC);

// An element with text, and with what is selected in it when selection is given.
std::shared_ptr<FakeElementNode> textNode(const QString& text, std::optional<TextRange> selection) {
    auto node = std::make_shared<FakeElementNode>();
    node->text = text;
    node->selectedRange = selection;
    if (selection)
        node->selectedText = text.mid(selection->start, selection->length());
    return node;
}

// Boxes of 8 × 20 for count characters from (x, y), top-left.
std::map<std::pair<int, int>, ApplicationRect> characterBoxes(int count, double x, double y) {
    std::map<std::pair<int, int>, ApplicationRect> boxes;
    for (int i = 0; i < count; ++i)
        boxes[{i, i + 1}] = ApplicationRect{x + 8 * i, y, 8, 20};
    return boxes;
}

TEST(ValidatedScreenRect, ChecksAndConverts) {
    struct Case {
        const char* name;
        ApplicationRect input;
        std::vector<Screen> screens;
        std::optional<BottomLeftRect> expected;
    };
    const std::vector<Case> cases = {
        {"top strip of a 1080-high primary", {100, 0, 300, 20}, twoScreens(), BottomLeftRect{100, 1060, 300, 20}},
        {"on the second screen only", {2000, 500, 50, 20}, twoScreens(), BottomLeftRect{2000, 560, 50, 20}},
        {"not finite x", {kNaN, 0, 10, 10}, twoScreens(), std::nullopt},
        {"not finite y", {0, kInf, 10, 10}, twoScreens(), std::nullopt},
        {"infinite width", {0, 0, kInf, 10}, twoScreens(), std::nullopt},
        {"zero width", {100, 100, 0, 20}, twoScreens(), std::nullopt},
        {"negative height", {100, 100, 20, -5}, twoScreens(), std::nullopt},
        {"off every screen", {5000, 100, 20, 20}, twoScreens(), std::nullopt},
        {"touching the bottom edge", {2000, 1080, 20, 20}, twoScreens(), std::nullopt},
        {"no screens", {100, 100, 20, 20}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessibilityReaderClient::validatedScreenRect(c.input, 1, c.screens), c.expected);
    }
}

TEST_F(AccessibilityReaderClientTest, SelectedTextIsNilWhenMissingOrEmptyAndUntrimmedOtherwise) {
    EXPECT_EQ(asked(AccessibilityReaderClient::Reading::focus).getSelectedText(), std::nullopt);
    accessibility.focused = std::make_shared<FakeElementNode>();
    EXPECT_EQ(asked(AccessibilityReaderClient::Reading::focus).getSelectedText(), std::nullopt);
    accessibility.focused->selectedText = QString();
    EXPECT_EQ(asked(AccessibilityReaderClient::Reading::focus).getSelectedText(), std::nullopt);
    accessibility.focused->selectedText = QStringLiteral("   ");
    EXPECT_EQ(asked(AccessibilityReaderClient::Reading::focus).getSelectedText(), QStringLiteral("   "));
    EXPECT_EQ(accessibility.lastProcessId, 4242) << "the active window's process is looked up";
}

TEST_F(AccessibilityReaderClientTest, SelectionBoundsOfTheFocusedElement) {
    accessibility.focused = std::make_shared<FakeElementNode>();
    accessibility.focused->selectedRange = TextRange{6, 11};
    accessibility.focused->rangeBounds = ApplicationRect{100, 0, 300, 20};
    EXPECT_EQ(asked().getSelectionBounds(), (BottomLeftRect{100, 1060, 300, 20}));
}

TEST_F(AccessibilityReaderClientTest, SelectionBoundsComeFromTheFirstAndLastCharactersWhateverTheLength) {
    struct Case {
        const char* name;
        std::map<std::pair<int, int>, ApplicationRect> characters;
        std::optional<BottomLeftRect> expected;
    };
    // 200,000 characters from (100, 40) on the first line to (60, 400) on the last, top-left.
    const std::vector<Case> cases = {
        {"both ends on screen", {{{0, 1}, {100, 40, 8, 20}}, {{199999, 200000}, {60, 400, 8, 20}}},
         BottomLeftRect{60, 660, 48, 380}},
        {"the start scrolled off screen", {{{0, 1}, {100, -9000, 8, 20}}, {{199999, 200000}, {60, 400, 8, 20}}},
         BottomLeftRect{60, 660, 8, 20}},
        {"the end without extents", {{{0, 1}, {100, 40, 8, 20}}}, BottomLeftRect{100, 1020, 8, 20}},
        {"neither", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->selectedRange = TextRange{0, 200000};
        accessibility.focused->boundsOf = c.characters;
        EXPECT_EQ(asked().getSelectionBounds(), c.expected);
        // The character before the last stands in for a last one without extents (a line break).
        for (const TextRange& asked : accessibility.focused->askedRanges)
            EXPECT_TRUE(asked == TextRange({0, 1}) || (asked.start >= 199998 && asked.length() == 1))
                << "never the extents of the whole range";
    }
}

// A paragraph of 40 characters a line, 8 pixels a character from x = 10, the first line at y = 100 and
// each next one lineStep lower (top-left), 20 high; each line's last character is the space it wraps at.
std::map<std::pair<int, int>, ApplicationRect> wrappedParagraph(double lineStep = 20, int lines = 2) {
    std::map<std::pair<int, int>, ApplicationRect> boxes;
    for (int i = 0; i < 40 * lines; ++i)
        boxes[{i, i + 1}] = ApplicationRect{10.0 + 8 * (i % 40), 100 + lineStep * (i / 40), 8, 20};
    return boxes;
}

TEST_F(AccessibilityReaderClientTest, SelectionBoundsOverSeveralLinesCoverTheLinesAsWideAsTheWidest) {
    struct Case {
        const char* name;
        TextRange selection;
        int lineCount;
        std::map<std::pair<int, int>, ApplicationRect> characters;
        std::optional<ApplicationRect> frame;
        std::optional<BottomLeftRect> expected;
        // Qt's lines leave out the break that ends them.
        int lineLength = 40;
    };
    // Bottom-left on the 1080-high primary: the first line from y = 960, the second from 940, the third from 920.
    auto withoutBreakBox = wrappedParagraph();
    withoutBreakBox.erase({39, 40}); // a line break that has no extents of its own
    // Qt 5's plain text views report every character at the first line's height.
    // Chromium reports the space that ends a wrapped line as a pixel-wide box at the end of the last line.
    auto spaceOnTheLastLine = wrappedParagraph(20, 3);
    spaceOnTheLastLine[{39, 40}] = ApplicationRect{50, 140, 1, 20};
    const auto oneHeight = wrappedParagraph(0, 3);
    auto oneHeightEndingInABreak = oneHeight;
    oneHeightEndingInABreak.erase({79, 80}); // the selection's last character: a break without extents
    const std::vector<Case> cases = {
        {"a wrapped line and the start of the next", {0, 45}, 2, wrappedParagraph(), std::nullopt,
         BottomLeftRect{10, 940, 320, 40}},
        {"from the middle of a line to the middle of the next", {20, 45}, 2, wrappedParagraph(), std::nullopt,
         BottomLeftRect{10, 940, 320, 40}},
        {"from the middle of a line to the middle of the third", {20, 85}, 3, wrappedParagraph(20, 3), std::nullopt,
         BottomLeftRect{10, 920, 320, 60}},
        {"the first line ending in a break without extents", {0, 45}, 2, withoutBreakBox, std::nullopt,
         BottomLeftRect{10, 940, 312, 40}},
        {"the space ending the first line reported on the last", {20, 85}, 3, spaceOnTheLastLine, std::nullopt,
         BottomLeftRect{10, 920, 312, 60}},
        {"lines unknown: the ends only", {20, 45}, 0, wrappedParagraph(), std::nullopt,
         BottomLeftRect{42, 940, 136, 40}},
        {"within one line", {20, 30}, 2, wrappedParagraph(), std::nullopt, BottomLeftRect{170, 960, 80, 20}},
        {"every character at the first line's height, over two lines", {0, 45}, 3, oneHeight, std::nullopt,
         BottomLeftRect{10, 940, 320, 40}},
        {"every character at the first line's height, over three lines", {20, 85}, 3, oneHeight, std::nullopt,
         BottomLeftRect{10, 920, 320, 60}},
        {"every character at the first line's height, within one line", {20, 30}, 3, oneHeight, std::nullopt,
         BottomLeftRect{170, 960, 80, 20}},
        {"every character at the first line's height, the text area two lines high", {20, 85}, 3, oneHeight,
         ApplicationRect{0, 95, 400, 45}, BottomLeftRect{10, 940, 320, 40}},
        {"every character at the first line's height, lines without their breaks", {20, 85}, 3, oneHeight,
         std::nullopt, BottomLeftRect{10, 920, 312, 60}, 39},
        {"every character at the first line's height, two whole lines with the break that ends them", {0, 80}, 3,
         oneHeightEndingInABreak, std::nullopt, BottomLeftRect{10, 940, 312, 40}, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->selectedRange = c.selection;
        for (int line = 0; line < c.lineCount; ++line)
            accessibility.focused->lines.push_back(TextRange{40 * line, 40 * line + c.lineLength});
        accessibility.focused->boundsOf = c.characters;
        accessibility.focused->frame = c.frame;
        EXPECT_EQ(asked().getSelectionBounds(), c.expected);
        for (const TextRange& asked : accessibility.focused->askedRanges)
            EXPECT_EQ(asked.length(), 1) << "characters only, never a range whose cost grows with its length";
        // An application may take time in the offset to find a line (Chromium: over half a second at the end
        // of 200 KB): one that reports each line at its height is asked for the first line only.
        if (c.characters != oneHeight && c.characters != oneHeightEndingInABreak && c.lineCount > 0) {
            EXPECT_EQ(accessibility.focused->askedLines, std::vector<int>{c.selection.start});
        }
    }
}

TEST_F(AccessibilityReaderClientTest, CaretBoundsAreTheCharacterAtTheCaret) {
    struct Case {
        const char* name;
        std::optional<TextRange> range;
        std::optional<BottomLeftRect> expected;
    };
    const std::vector<Case> cases = {
        {"inside the text", TextRange{45, 45}, BottomLeftRect{50, 940, 8, 20}},
        {"at the end of the text: the character before it", TextRange{80, 80}, BottomLeftRect{322, 940, 8, 20}},
        {"at the start", TextRange{0, 0}, BottomLeftRect{10, 960, 8, 20}},
        {"a selection is no caret", TextRange{40, 45}, std::nullopt},
        {"no text", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->selectedRange = c.range;
        accessibility.focused->boundsOf = wrappedParagraph();
        EXPECT_EQ(asked().getCaretBounds(), c.expected);
    }
    accessibility.focused.reset();
    EXPECT_EQ(asked().getCaretBounds(), std::nullopt);
}

// A web page as Chromium shows it: the focused document's text holds each paragraph as one
// embedded-object character, and a paragraph holds its link the same way. What is selected is read in
// the paragraphs and the link; the anchor is where the selected words are, not the whole paragraph.
TEST_F(AccessibilityReaderClientTest, ASelectionOfEmbeddedObjectsIsReadAndAnchoredInTheElementsThatHoldIt) {
    const QString firstText = QStringLiteral("Hello brave new world");
    const QString secondText = QStringLiteral("Second has a ") + kObject + QStringLiteral(" inside.");
    const QString linkText = QStringLiteral("little link");
    struct Selection {
        std::optional<TextRange> document, first, second, link;
    };
    struct Case {
        const char* name;
        Selection selection;
        // What stands at the link's place, and whether it says it flows inline.
        bool linkIsAnImage;
        std::optional<bool> linkInline;
        std::optional<QString> text;
        std::optional<BottomLeftRect> bounds;
    };
    // Top-left: the first paragraph's line at y = 100, the second's at 140, both from x = 10; the link
    // from the second's 14th character on. Bottom-left on the 1080-high screen: 960 and 920.
    const std::vector<Case> cases = {
        {"a double-clicked word", {TextRange{0, 1}, TextRange{6, 11}, std::nullopt, std::nullopt}, false, true, QStringLiteral("brave"),
         BottomLeftRect{58, 960, 40, 20}},
        {"a paragraph holding a link", {TextRange{1, 2}, std::nullopt, TextRange{0, 22}, TextRange{0, 11}}, false,
         true, QStringLiteral("Second has a little link inside."), BottomLeftRect{10, 920, 176, 20}},
        {"from a word into the link", {TextRange{1, 2}, std::nullopt, TextRange{7, 14}, TextRange{0, 6}}, false,
         true, QStringLiteral("has a little"), BottomLeftRect{66, 920, 96, 20}},
        // Whether paragraphs are parted by a line or a blank line shows only in the copy.
        {"across two paragraphs: left to the copy, anchored from the word to the end of the first line",
         {TextRange{0, 2}, TextRange{6, 21}, TextRange{0, 6}, std::nullopt}, false, true, std::nullopt,
         BottomLeftRect{10, 920, 168, 60}},
        {"a link that does not say it flows inline",
         {TextRange{1, 2}, std::nullopt, TextRange{0, 22}, TextRange{0, 11}}, false, std::nullopt, std::nullopt,
         BottomLeftRect{10, 920, 176, 20}},
        {"an image with nothing selected in it", {TextRange{1, 2}, std::nullopt, TextRange{0, 22}, std::nullopt},
         true, true,
         std::nullopt, BottomLeftRect{10, 920, 176, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString documentText = QString(kObject) + kObject;
        auto document = textNode(documentText, c.selection.document);
        auto first = textNode(firstText, c.selection.first);
        auto second = textNode(secondText, c.selection.second);
        auto link = c.linkIsAnImage ? std::make_shared<FakeElementNode>() : textNode(linkText, c.selection.link);
        link->inlineFlow = c.linkInline;
        document->embedded = {{0, first}, {1, second}};
        second->embedded = {{13, link}};
        // What a whole paragraph, or the whole link, measures.
        document->boundsOf = {{{0, 1}, ApplicationRect{10, 100, 600, 20}}, {{1, 2}, ApplicationRect{10, 140, 600, 20}}};
        first->boundsOf = characterBoxes(int(firstText.size()), 10, 100);
        first->lines = {TextRange{0, int(firstText.size())}};
        second->boundsOf = characterBoxes(int(secondText.size()), 10, 140);
        second->boundsOf[{13, 14}] = ApplicationRect{114, 140, 88, 20};
        second->lines = {TextRange{0, int(secondText.size())}};
        link->boundsOf = characterBoxes(int(linkText.size()), 114, 140);
        accessibility.focused = document;

        readInCapture(AccessibilityReaderClient::Reading::focus);
        EXPECT_EQ(service.getSelectedText(), c.text);
        readInCapture(AccessibilityReaderClient::Reading::anchor);
        EXPECT_EQ(service.getSelectionBounds(), c.bounds);
        service.endCapture();
    }
}

// A paragraph of a web page, wrapped over four lines of which the second is the widest, as Chromium
// reports it: each line's ending space is a pixel-wide box at the end of the last line. The anchor runs
// from the text's edge to the end of the widest line the selection takes in whole, down over its lines.
TEST_F(AccessibilityReaderClientTest, AWrappedParagraphOfAPageIsAnchoredAsWideAsItsWidestLine) {
    // Top-left: 8 × 20 characters from x = 10, the first line at y = 100, each next one 20 lower.
    const std::vector<TextRange> lines = {{0, 36}, {36, 80}, {80, 116}, {116, 130}};
    std::map<std::pair<int, int>, ApplicationRect> boxes;
    for (int line = 0; line < int(lines.size()); ++line) {
        for (int i = lines[line].start; i < lines[line].end; ++i)
            boxes[{i, i + 1}] = ApplicationRect{10.0 + 8 * (i - lines[line].start), 100.0 + 20 * line, 8, 20};
    }
    for (const int space : {35, 79, 115})
        boxes[{space, space + 1}] = ApplicationRect{122, 160, 1, 20};
    struct Case {
        const char* name;
        TextRange selection;
        BottomLeftRect expected;
    };
    // Bottom-left on the 1080-high primary.
    const std::vector<Case> cases = {
        {"the whole paragraph", {0, 130}, {10, 900, 344, 80}},
        {"from the middle of the first line to the middle of the last", {20, 125}, {10, 900, 344, 80}},
        {"from the middle of the first line to the middle of the second", {20, 60}, {10, 940, 280, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = textNode(QString(kObject), TextRange{0, 1});
        auto paragraph = textNode(QString(130, QLatin1Char('a')), c.selection);
        paragraph->boundsOf = boxes;
        paragraph->lines = lines;
        document->embedded = {{0, paragraph}};
        accessibility.focused = document;
        EXPECT_EQ(asked().getSelectionBounds(), c.expected);
    }
}

// An embedded-object character that stands for no element cannot be read: the copy says what it is.
TEST_F(AccessibilityReaderClientTest, AnEmbeddedObjectCharacterWithoutItsElementIsNeverCaptured) {
    accessibility.focused = textNode(QStringLiteral("Before ") + kObject + QStringLiteral(" after"), TextRange{0, 13});
    readInCapture(AccessibilityReaderClient::Reading::focus);
    EXPECT_EQ(service.getSelectedText(), std::nullopt);
    service.endCapture();
}

// A word processor that shows each paragraph as a text of its own (LibreOffice) shows a selection over
// several paragraphs as a part in each: the focused one alone holds only its own. Where the focused part
// reaches its paragraph's edge and the paragraph beside it is selected up to the edge they share, the
// selection runs on over them, and only the copy says all of it and how the paragraphs part.
TEST_F(AccessibilityReaderClientTest, ASelectionRunningOnIntoTheNextParagraphIsLeftToTheCopy) {
    const QString before = QStringLiteral("second line");
    const QString focused = QStringLiteral("third line");
    const QString after = QStringLiteral("fourth line");
    struct Case {
        const char* name;
        std::optional<TextRange> before, focused, after;
        // Paragraphs without characters between the focused one and its neighbours.
        int emptyBetween = 0;
        std::optional<QString> text;
    };
    const std::vector<Case> cases = {
        {"from the middle of the paragraph before into the focused one", TextRange{7, 11}, TextRange{0, 6},
         std::nullopt, 0, std::nullopt},
        {"from the focused paragraph into the middle of the next", std::nullopt, TextRange{6, 10}, TextRange{0, 6},
         0, std::nullopt},
        {"over a whole focused paragraph into both neighbours", TextRange{7, 11}, TextRange{0, 10}, TextRange{0, 6},
         0, std::nullopt},
        {"over empty paragraphs between", TextRange{7, 11}, TextRange{0, 6}, std::nullopt, 2, std::nullopt},
        {"within the focused paragraph", std::nullopt, TextRange{2, 7}, std::nullopt, 0, QStringLiteral("ird l")},
        {"within the focused paragraph, its neighbours selected to the edges they share", TextRange{7, 11},
         TextRange{2, 7}, TextRange{0, 6}, 0, QStringLiteral("ird l")},
        {"the whole focused paragraph, its neighbours unselected", std::nullopt, TextRange{0, 10}, std::nullopt, 0,
         QStringLiteral("third line")},
        {"a selection of the paragraph before that stops short of its end", TextRange{0, 6}, TextRange{0, 6},
         std::nullopt, 0, QStringLiteral("third ")},
        {"a selection of the next paragraph that starts past its start", std::nullopt, TextRange{6, 10},
         TextRange{2, 6}, 0, QStringLiteral("line")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = textNode(focused, c.focused);
        for (int i = 0; i < c.emptyBetween; ++i) {
            accessibility.focused->siblingsBefore.push_back(textNode(QString(), std::nullopt));
            accessibility.focused->siblingsAfter.push_back(textNode(QString(), std::nullopt));
        }
        accessibility.focused->siblingsBefore.push_back(textNode(before, c.before));
        accessibility.focused->siblingsAfter.push_back(textNode(after, c.after));

        readInCapture(AccessibilityReaderClient::Reading::focus);
        EXPECT_EQ(service.getSelectedText(), c.text);
        service.endCapture();
    }
}

// A terminal's caret stays at its prompt while a line above it is selected with the mouse, which VTE does
// not show: only a caret beside the captured text anchors.
TEST_F(AccessibilityReaderClientTest, ACaretAnchorsOnlyBesideTheCapturedText) {
    struct Case {
        const char* name;
        QString text;
        int caret;
        std::optional<QString> captured;
        bool anchored;
    };
    const QString terminal = QStringLiteral("Hello brave new world\n$ \n\n");
    const std::vector<Case> cases = {
        {"the line above the prompt", terminal, 24, QStringLiteral("Hello brave new world"), false},
        {"the line above the prompt with its break", terminal, 24, QStringLiteral("Hello brave new world\n"), false},
        {"the prompt itself", terminal, 24, QStringLiteral("$"), true},
        {"a word before the caret", QStringLiteral("Hello brave new world"), 11, QStringLiteral("brave"), true},
        {"a word after the caret", QStringLiteral("Hello brave new world"), 6, QStringLiteral("brave"), true},
        {"a word before blanks the copy left out", QStringLiteral("Hello brave   "), 14, QStringLiteral("brave"),
         true},
        {"an emoji before the caret", QStringLiteral("Hello \U0001F600 world"), 7, QStringLiteral("\U0001F600"),
         true},
        {"nothing captured yet", terminal, 24, std::nullopt, true},
        {"a text that cannot be read", QString(), 24, QStringLiteral("Hello brave new world"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = textNode(c.text, TextRange{c.caret, c.caret});
        accessibility.focused->boundsOf = characterBoxes(30, 10, 100);
        if (c.text.isEmpty())
            accessibility.focused->text.reset();
        readInCapture(AccessibilityReaderClient::Reading::anchor, c.captured);
        EXPECT_EQ(service.getCaretBounds().has_value(), c.anchored);
        service.endCapture();
    }
}

// Whether the focus is in text the user can change is a fact of the element the read found, at either
// read; without a trusted read of an element of the window's own application nothing is editable.
TEST_F(AccessibilityReaderClientTest, TellsWhetherTheFocusIsInEditableText) {
    enum class Focus { editor, readOnlyView, terminalScreen, none };
    struct Case {
        const char* name;
        Focus focus;
        AccessibilityReaderClient::Reading reading;
        bool trusted;
        bool windowNamesProcess;
        bool editable;
    };
    using Reading = AccessibilityReaderClient::Reading;
    const std::vector<Case> cases = {
        {"an editor, at the focus read", Focus::editor, Reading::focus, true, true, true},
        {"an editor, at the anchor read", Focus::editor, Reading::anchor, true, true, true},
        {"a read-only view", Focus::readOnlyView, Reading::focus, true, true, false},
        {"a terminal's screen", Focus::terminalScreen, Reading::focus, true, true, false},
        {"no focused element", Focus::none, Reading::focus, true, true, false},
        {"an editor, not trusted", Focus::editor, Reading::focus, false, true, false},
        {"an editor, in a window that names no process", Focus::editor, Reading::focus, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.trusted = c.trusted;
        accessibility.focused.reset();
        if (c.focus != Focus::none) {
            accessibility.focused = textNode(QStringLiteral("Hello brave new world"), TextRange{6, 11});
            accessibility.focused->editableText = c.focus == Focus::editor;
            accessibility.focused->terminal = c.focus == Focus::terminalScreen;
        }
        windows.processIds.clear();
        if (c.windowNamesProcess)
            windows.processIds.insert(7, 4242);
        readInCapture(c.reading);
        EXPECT_EQ(service.focusedElementIsEditableText(), c.editable);
        service.endCapture();
        EXPECT_FALSE(service.focusedElementIsEditableText()) << "nothing is known outside a capture";
    }
}

// A list's entry in a side panel may say it holds the focus while the text beside it has it (Kate's
// document list): where the focused element shows no text, what its window shows is looked at, once per
// search for the focus; elsewhere the window is not looked through.
TEST_F(AccessibilityReaderClientTest, TheWindowIsLookedThroughOnlyWhereTheFocusedElementTellsNothing) {
    enum class Focus { editor, terminal, selection, caret, listEntry, none };
    struct Case {
        const char* name;
        Focus focus;
        bool windowNamesProcess;
        // Searches for the window's text over a focus read and an anchor read.
        int looked;
    };
    const WindowText shown{true, false, true};
    const std::vector<Case> cases = {
        {"text the user edits", Focus::editor, true, 0},
        {"a terminal", Focus::terminal, true, 0},
        {"a selection in a read-only view", Focus::selection, true, 0},
        {"a caret in a read-only view", Focus::caret, true, 0},
        {"a list's entry", Focus::listEntry, true, 1},
        {"no focused element", Focus::none, true, 1},
        {"a list's entry, in a window that names no process", Focus::listEntry, false, 0},
    };
    accessibility.trusted = true;
    accessibility.windowText = shown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused.reset();
        switch (c.focus) {
        case Focus::editor:
            accessibility.focused = textNode(QStringLiteral("Hello"), TextRange{1, 1});
            accessibility.focused->editableText = true;
            break;
        case Focus::terminal:
            accessibility.focused = std::make_shared<FakeElementNode>();
            accessibility.focused->terminal = true;
            break;
        case Focus::selection: accessibility.focused = textNode(QStringLiteral("Hello"), TextRange{1, 3}); break;
        case Focus::caret: accessibility.focused = textNode(QStringLiteral("Hello"), TextRange{1, 1}); break;
        case Focus::listEntry: accessibility.focused = std::make_shared<FakeElementNode>(); break;
        case Focus::none: break;
        }
        windows.processIds.clear();
        if (c.windowNamesProcess)
            windows.processIds.insert(7, 4242);
        accessibility.windowTextCalls = 0;
        readInCapture(AccessibilityReaderClient::Reading::focus);
        const std::optional<WindowText> expected = c.looked ? std::optional(shown) : std::nullopt;
        EXPECT_EQ(service.windowText(), expected);
        QObject context;
        bool ready = false;
        service.read(AccessibilityReaderClient::Reading::anchor, &context, [&ready] { ready = true; });
        ASSERT_TRUE(test::turnUntil([&ready] { return ready; }, std::chrono::seconds(5)));
        EXPECT_EQ(service.windowText(), expected);
        EXPECT_EQ(accessibility.windowTextCalls, c.looked);
        if (c.looked) {
            EXPECT_EQ(accessibility.lastProcessId, 4242);
            // Looked through afresh along with the focus.
            service.refreshFocusedElement();
            ready = false;
            service.read(AccessibilityReaderClient::Reading::focus, &context, [&ready] { ready = true; });
            ASSERT_TRUE(test::turnUntil([&ready] { return ready; }, std::chrono::seconds(5)));
            EXPECT_EQ(accessibility.windowTextCalls, 2);
        }
        service.endCapture();
        EXPECT_EQ(service.windowText(), std::nullopt) << "nothing is known outside a capture";
    }
}

TEST_F(AccessibilityReaderClientTest, AWindowThatNamesNoProcessHasNoAccessibleElement) {
    // The element remembered from another application's focus events is not this window's.
    accessibility.focused = std::make_shared<FakeElementNode>();
    accessibility.focused->selectedText = QStringLiteral("another window's selection");
    accessibility.focused->selectedRange = TextRange{0, 7};
    accessibility.focused->rangeBounds = ApplicationRect{10, 10, 40, 20};
    accessibility.focused->frame = ApplicationRect{0, 0, 300, 100};
    windows.processIds.clear();

    EXPECT_EQ(asked(AccessibilityReaderClient::Reading::focus).getSelectedText(), std::nullopt);
    EXPECT_EQ(asked().getSelectionBounds(), std::nullopt);
    EXPECT_EQ(asked().getFocusedElementFrame(), std::nullopt);
    EXPECT_EQ(accessibility.focusedElementCalls, 0);

    // Without a window manager to ask, there is no window to mismatch.
    windows.active.reset();
    EXPECT_EQ(asked(AccessibilityReaderClient::Reading::focus).getSelectedText(), QStringLiteral("another window's selection"));
}

// In a web page the focused text field is one character of its parents' text, and their selection is the
// whole field whatever part of it is selected (Chromium, an emoji selected: the field shows a caret only,
// its parents select the field). The field's own selection, else its caret, comes first.
TEST_F(AccessibilityReaderClientTest, TheFocusedElementsCaretComesBeforeAnAncestorsSelection) {
    struct Case {
        const char* name;
        std::optional<TextRange> focusedRange;
        std::optional<ApplicationRect> caretBox;
        std::optional<BottomLeftRect> selection;
        std::optional<BottomLeftRect> caret;
    };
    const ApplicationRect field{10, 80, 400, 20};
    const ApplicationRect caretBox{60, 80, 8, 20};
    const std::vector<Case> cases = {
        {"a caret", TextRange{7, 7}, caretBox, std::nullopt, BottomLeftRect{60, 980, 8, 20}},
        {"no caret nor selection of its own: the nearest ancestor's with usable bounds", std::nullopt, caretBox,
         BottomLeftRect{10, 980, 400, 20}, std::nullopt},
        {"a caret without usable bounds: the ancestor's", TextRange{7, 7}, ApplicationRect{60, 80, 0, 20},
         BottomLeftRect{10, 980, 400, 20}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = chain(4);
        accessibility.focused->selectedRange = c.focusedRange;
        if (c.caretBox)
            accessibility.focused->boundsOf = {{{7, 8}, *c.caretBox}};
        nth(accessibility.focused, 1)->selectedRange = TextRange{0, 1};
        nth(accessibility.focused, 1)->rangeBounds = ApplicationRect{10, 10, 0, 20}; // zero width
        nth(accessibility.focused, 2)->selectedRange = TextRange{0, 1};
        nth(accessibility.focused, 2)->rangeBounds = field;
        EXPECT_EQ(asked().getSelectionBounds(), c.selection);
        EXPECT_EQ(asked().getCaretBounds(), c.caret);
    }
}

// A character's box lies within its element. Kate's terminal part gives its characters' boxes counted
// from itself while its frame is where it shows: such a box is no place on the screen, and the anchor
// goes on to what comes next (the element's frame).
TEST_F(AccessibilityReaderClientTest, ACharactersBoxOutsideItsElementIsNoPlaceOnTheScreen) {
    struct Case {
        const char* name;
        std::optional<TextRange> selection;
        std::optional<ApplicationRect> frame;
        // Where the characters' boxes start, top-left.
        double x;
        double y;
        std::optional<BottomLeftRect> selectionBounds;
        std::optional<BottomLeftRect> caretBounds;
    };
    const ApplicationRect panel{0, 600, 800, 200};
    const std::vector<Case> cases = {
        {"a selection inside the element", TextRange{6, 11}, panel, 10, 677, BottomLeftRect{58, 383, 40, 20},
         std::nullopt},
        {"a selection counted from the element", TextRange{6, 11}, panel, 10, 85, std::nullopt, std::nullopt},
        {"a caret counted from the element", TextRange{6, 6}, panel, 10, 85, std::nullopt, std::nullopt},
        {"a caret inside the element", TextRange{6, 6}, panel, 10, 677, std::nullopt, BottomLeftRect{58, 383, 8, 20}},
        {"a box on the element's edge", TextRange{6, 11}, panel, 10, 790, BottomLeftRect{58, 270, 40, 20},
         std::nullopt},
        {"an element without a frame", TextRange{6, 11}, std::nullopt, 10, 85, BottomLeftRect{58, 975, 40, 20},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = textNode(QStringLiteral("Hello brave new world"), c.selection);
        accessibility.focused->boundsOf = characterBoxes(21, c.x, c.y);
        accessibility.focused->frame = c.frame;
        readInCapture(AccessibilityReaderClient::Reading::anchor, QStringLiteral("brave"));
        EXPECT_EQ(service.getSelectionBounds(), c.selectionBounds);
        EXPECT_EQ(service.getCaretBounds(), c.caretBounds);
        if (!c.selectionBounds && !c.caretBounds && c.frame) {
            EXPECT_EQ(service.getFocusedElementFrame(), (BottomLeftRect{0, 280, 800, 200}));
        }
        service.endCapture();
    }
}

// Kate's editor gives its characters' boxes the line's top and no height: the selection is anchored from
// that top over a line of the usual height, not left to the pointer; a box without width is still none.
TEST_F(AccessibilityReaderClientTest, ACharactersBoxWithoutHeightStandsForALine) {
    accessibility.focused = textNode(QStringLiteral("Hello brave new world"), TextRange{6, 11});
    for (int i = 0; i < 21; ++i)
        accessibility.focused->boundsOf[{i, i + 1}] = ApplicationRect{10.0 + 8 * i, 100, 8, 0};
    readInCapture(AccessibilityReaderClient::Reading::anchor, QStringLiteral("brave"));
    EXPECT_EQ(service.getSelectionBounds(), (BottomLeftRect{58, 960, 40, 20}));
    service.endCapture();

    for (int i = 0; i < 21; ++i)
        accessibility.focused->boundsOf[{i, i + 1}] = ApplicationRect{10.0 + 8 * i, 100, 0, 0};
    readInCapture(AccessibilityReaderClient::Reading::anchor, QStringLiteral("brave"));
    EXPECT_EQ(service.getSelectionBounds(), std::nullopt);
    service.endCapture();
}

TEST_F(AccessibilityReaderClientTest, SelectionBoundsTryTwelveElementsAtMost) {
    for (int holder : {11, 12}) {
        SCOPED_TRACE(holder);
        accessibility.focused = chain(14);
        nth(accessibility.focused, holder)->selectedRange = TextRange{0, 1};
        nth(accessibility.focused, holder)->rangeBounds = ApplicationRect{10, 80, 40, 20};
        const auto bounds = asked().getSelectionBounds();
        EXPECT_EQ(bounds.has_value(), holder == 11);
    }
    accessibility.focused.reset();
    EXPECT_EQ(asked().getSelectionBounds(), std::nullopt);
}

TEST_F(AccessibilityReaderClientTest, FocusedElementFrameUpTo800By600) {
    struct Case {
        const char* name;
        std::optional<ApplicationRect> frame;
        std::optional<BottomLeftRect> expected;
    };
    const std::vector<Case> cases = {
        {"text field", ApplicationRect{100, 80, 400, 30}, BottomLeftRect{100, 970, 400, 30}},
        {"exactly 800 × 600", ApplicationRect{0, 0, 800, 600}, BottomLeftRect{0, 480, 800, 600}},
        {"a 1200-point-wide web area", ApplicationRect{0, 0, 1200, 500}, std::nullopt},
        {"601 high", ApplicationRect{0, 0, 300, 601}, std::nullopt},
        {"off every screen", ApplicationRect{-900, 100, 300, 30}, std::nullopt},
        {"no frame", std::nullopt, std::nullopt},
    };
    accessibility.focused = std::make_shared<FakeElementNode>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused->frame = c.frame;
        EXPECT_EQ(asked().getFocusedElementFrame(), c.expected);
    }
}

// Screens as Qt lays them out: each keeps its top-left corner from device pixels and divides what lies
// within it by its scale.
struct ScreenSetup {
    const char* name;
    std::vector<Screen> screens;
};

std::vector<ScreenSetup> scaledScreens() {
    return {
        {"1920 × 1080 at scale 1", {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1}}},
        {"3840 × 2160 at scale 1.5", {{{0, 0, 2560, 1440}, {0, 0, 2560, 1440}, 1.5}}},
        {"3840 × 2160 at scale 2", {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 2}}},
        // 1920 × 1080 at scale 1, then 3840 × 2160 at scale 2 from device x = 1920, tops aligned.
        {"mixed, the primary at scale 1",
         {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1}, {{1920, 0, 1920, 1080}, {1920, 0, 1920, 1080}, 2}}},
        // 3840 × 2160 at scale 2, then 1920 × 1080 at scale 1 from device x = 3840: a gap in points.
        {"mixed, the primary at scale 2",
         {{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 2}, {{3840, 0, 1920, 1080}, {3840, 0, 1920, 1080}, 1}}},
    };
}

void expectNear(const std::optional<BottomLeftRect>& actual, const BottomLeftRect& expected) {
    ASSERT_TRUE(actual.has_value());
    EXPECT_NEAR(actual->x, expected.x, 1e-9);
    EXPECT_NEAR(actual->y, expected.y, 1e-9);
    EXPECT_NEAR(actual->width, expected.width, 1e-9);
    EXPECT_NEAR(actual->height, expected.height, 1e-9);
}

// The selection "brave" (characters 6 to 11) given in device pixels, as an unscaled application reports
// it and as one started at scale 2 reports it (half of every number); the anchor is where Qt places
// those pixels, on the screen that shows them.
TEST_F(AccessibilityReaderClientTest, SelectionBoundsLandOnTheSelectionAtAnyScale) {
    struct Case {
        const char* screens;
        const char* name;
        DeviceRect window;
        DeviceRect firstCharacter;
        DeviceRect lastCharacter;
        BottomLeftRect expected;
    };
    const DeviceRect wholeScreen{0, 0, 1920, 1040};
    const std::vector<Case> cases = {
        {"1920 × 1080 at scale 1", "a word", wholeScreen, {204, 372, 8, 18}, {236, 372, 8, 18}, {204, 690, 40, 18}},
        {"3840 × 2160 at scale 1.5", "a word", {0, 0, 3840, 2100}, {408, 744, 12, 27}, {456, 744, 12, 27},
         {272, 1440 - 514, 40, 18}},
        {"3840 × 2160 at scale 2", "a word", {0, 0, 3840, 2100}, {408, 744, 16, 36}, {472, 744, 16, 36},
         {204, 690, 40, 18}},
        {"3840 × 2160 at scale 2", "a word in the bottom-right quarter", {1920, 1080, 1920, 1080},
         {3400, 2000, 16, 36}, {3464, 2000, 16, 36}, {1700, 62, 40, 18}},
        {"3840 × 2160 at scale 2", "two lines, the second ending at the screen's corner", {1920, 1080, 1920, 1080},
         {3600, 2088, 16, 36}, {3824, 2124, 16, 36}, {1800, 0, 120, 36}},
        {"mixed, the primary at scale 1", "a word on the primary", wholeScreen, {204, 372, 8, 18},
         {236, 372, 8, 18}, {204, 690, 40, 18}},
        {"mixed, the primary at scale 1", "a word on the scaled screen", {1920, 0, 3840, 2100},
         {2328, 744, 16, 36}, {2392, 744, 16, 36}, {2124, 690, 40, 18}},
        {"mixed, the primary at scale 2", "a word at the right edge of the primary", {0, 0, 3840, 2100},
         {3760, 744, 16, 36}, {3824, 744, 16, 36}, {1880, 690, 40, 18}},
        {"mixed, the primary at scale 2", "a word on the unscaled screen", {3840, 0, 1920, 1040},
         {4044, 372, 8, 18}, {4076, 372, 8, 18}, {4044, 690, 40, 18}},
    };
    const std::vector<ScreenSetup> setups = scaledScreens();
    for (const Case& c : cases) {
        const auto setup = std::find_if(setups.begin(), setups.end(),
                                        [&](const ScreenSetup& s) { return std::string(s.name) == c.screens; });
        ASSERT_NE(setup, setups.end()) << c.screens;
        screens.screenList = setup->screens;
        windows.geometries.insert(7, c.window);
        for (const double sourceScale : {1.0, 2.0}) {
            SCOPED_TRACE(std::string(c.screens) + ", " + c.name + (sourceScale == 1 ? ", unscaled" : ", scaled") +
                         " application");
            const auto reported = [&](const DeviceRect& r) {
                return ApplicationRect{r.x / sourceScale, r.y / sourceScale, r.width / sourceScale,
                                       r.height / sourceScale};
            };
            accessibility.focused = std::make_shared<FakeElementNode>();
            accessibility.focused->selectedRange = TextRange{6, 11};
            accessibility.focused->boundsOf = {{{6, 7}, reported(c.firstCharacter)},
                                               {{10, 11}, reported(c.lastCharacter)}};
            // The bus counts the window manager's frame, which the window's own area on the server leaves out.
            ApplicationRect window = reported(c.window);
            window.x -= 1;
            window.y -= 20;
            window.width += 2;
            window.height += 21;
            accessibility.focused->windowFrame = window;
            expectNear(asked().getSelectionBounds(), c.expected);
        }
    }
}

TEST_F(AccessibilityReaderClientTest, AFocusedElementFrameIsMeasuredInPoints) {
    screens.screenList = scaledScreens()[2].screens;
    windows.geometries.insert(7, DeviceRect{0, 0, 3840, 2100});
    accessibility.focused = std::make_shared<FakeElementNode>();
    accessibility.focused->windowFrame = ApplicationRect{0, 0, 3840, 2100};
    // 1400 device pixels wide is 700 points: small enough to anchor to.
    accessibility.focused->frame = ApplicationRect{200, 400, 1400, 60};
    expectNear(asked().getFocusedElementFrame(), BottomLeftRect{100, 850, 700, 30});
    accessibility.focused->frame = ApplicationRect{0, 400, 1700, 60};
    EXPECT_EQ(asked().getFocusedElementFrame(), std::nullopt);
}

// What real applications report for a selected word, whose first and last characters stand at the ends
// of the selection, and for the element that holds it, counted from the screen's corner and from their
// window's; the window's place as the X server has it. The expected rectangles are where the selection and
// the element show on the screen (bottom-left on the 1080-high primary). An application that counts its
// screen positions from its window's corner (GTK 4, which knows no screen) or from the outer corner of
// the window manager's frame (LibreOffice) is placed by its window's positions at the window's place.
TEST_F(AccessibilityReaderClientTest, ASelectionIsPlacedWhereverTheApplicationCountsFrom) {
    using Boxes = std::map<std::pair<int, int>, ApplicationRect>;
    struct Case {
        const char* name;
        DeviceRect window;
        ApplicationRect windowOnTheBus;
        TextRange selection;
        std::optional<ApplicationRect> frame;
        std::optional<ApplicationRect> frameInWindow;
        Boxes characters;
        Boxes charactersInWindow;
        std::optional<BottomLeftRect> selectionBounds;
        std::optional<BottomLeftRect> elementFrame;
    };
    const std::vector<Case> cases = {
        // Its "screen" positions are its window's; its top-level sits 5 pixels inside the X window, all round.
        {"GTK 4 text view (gnome-text-editor)", {610, 280, 700, 520}, {0, 0, 690, 510}, {6, 21},
         ApplicationRect{0, 47, 690, 463}, ApplicationRect{0, 47, 690, 463}, {},
         {{{6, 7}, {66, 61, 9, 17}}, {{20, 21}, {192, 61, 9, 17}}}, BottomLeftRect{681, 717, 135, 17},
         BottomLeftRect{615, 285, 690, 463}},
        // No character has a box: the label's frame is all there is.
        {"GTK 4 selectable label", {721, 447, 480, 240}, {0, 0, 480, 240}, {6, 11}, ApplicationRect{0, 0, 480, 16},
         ApplicationRect{0, 0, 480, 16}, {}, {}, std::nullopt, BottomLeftRect{721, 617, 480, 16}},
        {"LibreOffice Writer, its window moved", {300, 200, 900, 600}, {299, 180, 902, 625}, {6, 12},
         ApplicationRect{319, 414, 794, 15}, ApplicationRect{20, 234, 794, 15},
         {{{6, 7}, {443, 414, 8, 15}}, {{11, 12}, {483, 414, 8, 15}}},
         {{{6, 7}, {144, 234, 8, 15}}, {{11, 12}, {184, 234, 8, 15}}}, BottomLeftRect{444, 631, 48, 15},
         BottomLeftRect{320, 631, 794, 15}},
        {"LibreOffice Writer, maximized below a title bar", {0, 19, 1920, 1061}, {0, 0, 1920, 1080}, {6, 12},
         ApplicationRect{527, 233, 793, 15}, ApplicationRect{527, 233, 793, 15},
         {{{6, 7}, {650, 233, 8, 15}}, {{11, 12}, {690, 233, 8, 15}}},
         {{{6, 7}, {650, 233, 8, 15}}, {{11, 12}, {690, 233, 8, 15}}}, BottomLeftRect{650, 813, 48, 15},
         BottomLeftRect{527, 813, 793, 15}},
        // Counts its characters' window positions from its document, below the window's top.
        {"Chromium page", {60, 60, 640, 300}, {60, 60, 640, 300}, {0, 62}, ApplicationRect{60, 116, 640, 244},
         ApplicationRect{0, 56, 640, 244}, {{{0, 1}, {80, 136, 11, 19}}, {{61, 62}, {566, 136, 10, 19}}},
         {{{0, 1}, {20, 20, 11, 19}}, {{61, 62}, {506, 20, 10, 19}}}, BottomLeftRect{80, 925, 496, 19},
         BottomLeftRect{60, 720, 640, 244}},
        // Answers screen positions whatever it is asked for.
        {"Qt 6 line edit", {720, 507, 480, 80}, {720, 507, 480, 80}, {1, 11}, ApplicationRect{731, 536, 458, 22},
         ApplicationRect{731, 536, 458, 22}, {{{1, 2}, {740, 536, 7, 14}}, {{10, 11}, {803, 536, 7, 14}}},
         {{{1, 2}, {740, 536, 7, 14}}, {{10, 11}, {803, 536, 7, 14}}}, BottomLeftRect{740, 530, 70, 14},
         BottomLeftRect{731, 522, 458, 22}},
        {"GTK 3 entry", {720, 507, 480, 80}, {719, 487, 482, 105}, {1, 11}, ApplicationRect{720, 507, 480, 80},
         ApplicationRect{0, 0, 480, 80}, {{{1, 2}, {739, 538, 8, 17}}, {{10, 11}, {799, 538, 8, 17}}},
         {{{1, 2}, {19, 31, 8, 17}}, {{10, 11}, {79, 31, 8, 17}}}, BottomLeftRect{739, 525, 68, 17},
         BottomLeftRect{720, 493, 480, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        windows.geometries.insert(7, c.window);
        accessibility.focused = std::make_shared<FakeElementNode>();
        accessibility.focused->selectedRange = c.selection;
        accessibility.focused->windowFrame = c.windowOnTheBus;
        accessibility.focused->frame = c.frame;
        accessibility.focused->frameInWindow = c.frameInWindow;
        accessibility.focused->boundsOf = c.characters;
        accessibility.focused->boundsInWindowOf = c.charactersInWindow;
        EXPECT_EQ(asked().getSelectionBounds(), c.selectionBounds);
        // Where no character has a box, the element that holds them.
        accessibility.focused->boundsOf.clear();
        accessibility.focused->boundsInWindowOf.clear();
        EXPECT_EQ(asked().getFocusedElementFrame(), c.elementFrame);
    }
}

TEST(SourceScale, ComesFromTheWindowOnTheBusAgainstTheWindowOnTheServer) {
    struct Case {
        const char* name;
        std::optional<ApplicationRect> onBus;
        std::optional<DeviceRect> onServer;
        double expected;
    };
    const std::vector<Case> cases = {
        {"the same size", ApplicationRect{10, 10, 800, 600}, DeviceRect{10, 10, 800, 600}, 1},
        {"the bus counting a frame", ApplicationRect{9, -10, 802, 621}, DeviceRect{10, 10, 800, 600}, 1},
        {"started at scale 2", ApplicationRect{5, 5, 400, 300}, DeviceRect{10, 10, 800, 600}, 2},
        {"at scale 2, the bus counting a frame", ApplicationRect{4, -15, 402, 321}, DeviceRect{10, 10, 800, 600}, 2},
        {"at scale 1.5", ApplicationRect{0, 0, 640, 480}, DeviceRect{0, 0, 960, 720}, 1.5},
        {"larger on the bus than on the server", ApplicationRect{0, 0, 1600, 1200}, DeviceRect{0, 0, 800, 600}, 1},
        {"far too small on the bus", ApplicationRect{0, 0, 10, 10}, DeviceRect{0, 0, 800, 600}, 1},
        {"a window of no width on the bus", ApplicationRect{0, 0, 0, 10}, DeviceRect{0, 0, 800, 600}, 1},
        {"no window on the bus", std::nullopt, DeviceRect{0, 0, 800, 600}, 1},
        {"no window on the server", ApplicationRect{0, 0, 400, 300}, std::nullopt, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AccessibilityReaderClient::sourceScale(c.onBus, c.onServer), c.expected);
    }
}

class ChromiumDetectionTest : public AccessibilityReaderClientTest {
protected:
    // A process folder whose exe points into folder, which holds the marker when chromium is true.
    void addProcess(qint64 pid, const QString& folder, bool chromium) {
        QDir().mkpath(proc.filePath(folder));
        QDir().mkpath(proc.filePath(QString::number(pid)));
        const QString exe = proc.filePath(folder + QStringLiteral("/browser"));
        QFile(exe).open(QIODevice::WriteOnly);
        if (chromium)
            QFile(proc.filePath(folder + QStringLiteral("/chrome_100_percent.pak"))).open(QIODevice::WriteOnly);
        QFile::link(exe, proc.filePath(QString::number(pid) + QStringLiteral("/exe")));
    }
};

TEST_F(ChromiumDetectionTest, LooksForTheResourceNextToTheExecutable) {
    addProcess(4242, QStringLiteral("opt/chromium"), true);
    addProcess(5151, QStringLiteral("usr/bin"), false);
    EXPECT_TRUE(service.isChromiumBased(4242));
    EXPECT_FALSE(service.isChromiumBased(5151));
    EXPECT_FALSE(service.isChromiumBased(6000)) << "no such process";
    EXPECT_FALSE(service.isChromiumBased(0));
    EXPECT_FALSE(service.isChromiumBased(-4242));
}

TEST_F(ChromiumDetectionTest, WakesOnlyAChromiumFrontmostApplication) {
    addProcess(4242, QStringLiteral("opt/chromium"), true);
    EXPECT_TRUE(asked().wakeChromiumAccessibilityIfNeeded());
    EXPECT_EQ(accessibility.enableCalls, 1);

    windows.processIds.insert(7, 5151);
    addProcess(5151, QStringLiteral("usr/bin"), false);
    EXPECT_FALSE(asked().wakeChromiumAccessibilityIfNeeded());
    windows.active.reset();
    EXPECT_FALSE(asked().wakeChromiumAccessibilityIfNeeded());
    EXPECT_EQ(accessibility.enableCalls, 1);
}

TEST(ChromiumDetection, ReadsTheRealProcessTable) {
    QTemporaryDir folder;
    const QString exe = folder.filePath(QStringLiteral("chrome"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::ExeOwner);
    QFile(folder.filePath(QStringLiteral("chrome_100_percent.pak"))).open(QIODevice::WriteOnly);

    QProcess browser;
    browser.start(exe, {QStringLiteral("30")});
    ASSERT_TRUE(browser.waitForStarted());
    FakeAccessibility accessibility;
    FakeWindowManager windows;
    FakeScreenInfo screens;
    AccessibilityReaderClient service(accessibility, windows, screens);
    EXPECT_TRUE(service.isChromiumBased(browser.processId()));
    EXPECT_FALSE(service.isChromiumBased(QCoreApplication::applicationPid()));
    browser.kill();
    browser.waitForFinished();
}

} // namespace

// A paste lands at a terminal's prompt, at the end of what it shows: a terminal showing more than is read
// gives its end, so a long scrollback cannot hide a paste that arrived.
TEST_F(AccessibilityReaderClientTest, ATerminalsTextIsReadFromItsEnd) {
    const int limit = AccessibilityReading::kTerminalTextLimit;
    const QString prompt = QStringLiteral("$ echo pasted");
    struct Case {
        const char* name;
        QString shown;
        QString read;
    };
    const QString scrollback(limit, QLatin1Char('x'));
    const std::vector<Case> cases = {
        {"a short screen", prompt, prompt},
        {"a screen of exactly the limit", scrollback.left(limit - int(prompt.size())) + prompt,
         scrollback.left(limit - int(prompt.size())) + prompt},
        {"a long scrollback", scrollback + prompt, scrollback.left(limit - int(prompt.size())) + prompt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility.focused = textNode(c.shown, std::nullopt);
        accessibility.focused->terminal = true;
        readInCapture(AccessibilityReaderClient::Reading::focus);
        const std::optional<QString> read = service.terminalText();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->size(), c.read.size());
        EXPECT_TRUE(read->endsWith(prompt)) << read->right(40).toStdString();
        EXPECT_TRUE(*read == c.read);
        service.endCapture();
    }
}
