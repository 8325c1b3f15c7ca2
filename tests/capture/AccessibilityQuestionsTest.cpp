// The questions between the program and its accessibility reader, as bytes on the socket and as the
// reader answers them.
#include "capture/AccessibilityQuestions.h"

#include "platform/fake/FakeAccessibility.h"
#include "platform/reader/ReaderMessages.h"

#include <gtest/gtest.h>

#include <QDataStream>
#include <QIODevice>

#include <functional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace vontel;
using namespace vontel::platform;
using Kind = AccessibilityReading::Kind;
using Snapshot = AccessibilityReading::Snapshot;

namespace {

// Gives each field a value that a careless encoding would spoil, so a field lost, shortened or
// swapped with its neighbour makes the comparison fail.
ReadQuestion fullRead() {
    ReadQuestion read;
    // Uses all 64 bits with the highest set, so passing through a narrower type would change it.
    read.capture = 0xfedcba9876543210ULL;
    read.what = Kind::anchor;
    read.refresh = true;
    read.desktop.window = WindowId{0x2a00007};
    read.desktop.processId = 4242;
    // A fraction and a negative coordinate must both survive the trip.
    read.desktop.windowGeometry = DeviceRect{10.5, -20, 640, 480};
    read.desktop.screens = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}, 1},
                            {{1920, 0, 1280, 1024}, {1920, 24, 1280, 1000}, 1.5}};
    read.desktop.procRoot = QStringLiteral("/proc");
    // Differs by one from the desktop's window geometry in each number or nearly so, which tells
    // the two rectangles apart if they are mixed up.
    read.windowGeometry = DeviceRect{11, -19, 641, 481};
    // Holds Chinese characters, a line break and an emoji that takes two UTF-16 units, so a length
    // counted in the wrong unit would show.
    read.capturedText = QStringLiteral("Hello 世界 \U0001F600\nsecond line");
    return read;
}

TEST(AccessibilityQuestions, EveryQuestionReadsBackAsItWasAsked) {
    struct Case {
        const char* name;
        AccessibilityQuestion question;
    };
    ReadQuestion captureText = fullRead();
    captureText.capturedText = QString();
    // Covers the three kinds of question the variant can hold. The default ReadQuestion stands for
    // the sparse end, with its fields left as constructed.
    const std::vector<Case> cases = {
        {"a read with all it can say", fullRead()},
        {"a focus read knowing nothing of the desktop", ReadQuestion{}},
        {"a read with an empty captured text", captureText},
        {"the trust", TrustQuestion{}},
        {"the switch", EnableQuestion{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A message that cannot be read gives nullopt, which equals no question, so a refused
        // message fails here as well as an altered one.
        EXPECT_EQ(accessibilitywire::readQuestion(accessibilitywire::question(c.question)), c.question);
    }
}

TEST(AccessibilityQuestions, EveryFindingOfAReadReadsBack) {
    struct Case {
        const char* name;
        std::function<void(Snapshot&)> find;
    };
    // Most rows change a single field, so a field forgotten on one side is named by its row. Empty
    // texts and a WindowText with all three flags false have rows of their own, beside the row
    // that changes nothing.
    const std::vector<Case> cases = {
        {"nothing", [](Snapshot&) {}},
        {"an anchor read", [](Snapshot& s) { s.what = Kind::anchor; }},
        {"trusted", [](Snapshot& s) { s.trusted = true; }},
        {"an element", [](Snapshot& s) { s.element = true; }},
        {"selected text", [](Snapshot& s) { s.selectedText = QStringLiteral("brave \U0001F600"); }},
        {"an empty selected text", [](Snapshot& s) { s.selectedText = QString(); }},
        {"a tab or menu", [](Snapshot& s) { s.tabOrMenu = true; }},
        {"a caret only", [](Snapshot& s) { s.caretOnly = true; }},
        {"a terminal", [](Snapshot& s) { s.terminal = true; }},
        {"editable text", [](Snapshot& s) { s.editableText = true; }},
        {"a password field", [](Snapshot& s) { s.password = true; }},
        {"a window that shows nothing that tells", [](Snapshot& s) { s.windowText = WindowText{}; }},
        {"a window that shows a terminal", [](Snapshot& s) { s.windowText = WindowText{true, false, false}; }},
        {"a window whose terminal holds the focus", [](Snapshot& s) { s.windowText = WindowText{true, true, false}; }},
        {"a window whose text holds the focus", [](Snapshot& s) { s.windowText = WindowText{false, false, true}; }},
        {"selection bounds", [](Snapshot& s) { s.selectionBounds = BottomLeftRect{1, 2, 3, 4}; }},
        {"caret bounds", [](Snapshot& s) { s.caretBounds = BottomLeftRect{5, 6, 7, 8}; }},
        {"Chromium nudged", [](Snapshot& s) { s.chromiumNudged = true; }},
        {"a frame", [](Snapshot& s) { s.frame = BottomLeftRect{9, 10, 11, 12}; }},
        {"a terminal's text", [](Snapshot& s) { s.terminalText = QStringLiteral("$ echo \u4f60\u597d\n$ "); }},
        {"a terminal that shows nothing", [](Snapshot& s) { s.terminalText = QString(); }},
        {"everything at once", [](Snapshot& s) {
             // The values go in by position, and several flags stand side by side. A member added
             // to Snapshot in the middle needs its value at the same place here, or the flags
             // after it shift.
             s = Snapshot{Kind::anchor, true, true, QStringLiteral("x"), true, true, true, true, true,
                          WindowText{true, true, true}, BottomLeftRect{1, 2, 3, 4}, BottomLeftRect{5, 6, 7, 8}, true,
                          BottomLeftRect{9, 10, 11, 12}, QStringLiteral("$ ls")};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Snapshot snapshot;
        c.find(snapshot);
        EXPECT_EQ(accessibilitywire::readSnapshot(accessibilitywire::snapshot(snapshot)), snapshot);
    }
    EXPECT_EQ(accessibilitywire::readYesNo(accessibilitywire::yesNo(true)), true);
    // The result is an optional, so this asks for a no that was really read, not for a missing
    // answer.
    EXPECT_EQ(accessibilitywire::readYesNo(accessibilitywire::yesNo(false)), false);
}

// Writes a message the way the two sides do, with the parts given.
template <typename Write>
QByteArray message(Write write) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed because Qt's default follows the library in use, and the
    // encoding of some types changes with it.
    out.setVersion(QDataStream::Qt_6_4);
    write(out);
    return bytes;
}

TEST(AccessibilityQuestions, WhatDoesNotReadWholeIsNothing) {
    const QByteArray read = accessibilitywire::question(fullRead());
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // Each entry must be refused as a whole, with no partly filled question handed back. The first
    // byte is the version and the second the type of question, which is why the handmade messages
    // begin with two quint8 values.
    std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"another version", message([](QDataStream& out) { out << quint8(99) << quint8(2); })},
        {"an unknown question", message([](QDataStream& out) { out << quint8(1) << quint8(7); })},
        {"a byte after a whole question", read + QByteArray(1, '\0')},
        {"an unknown read", [&] {
             QByteArray bytes = read;
             bytes[1 + 1 + 8] = char(9); // version, type, capture, then the kind
             return bytes;
         }()},
        {"a count of screens no desktop has", message([](QDataStream& out) {
             // Opens like a proper read, then claims 4294967295 screens and ends. The reader must
             // refuse the count rather than make room for it.
             out << quint8(1) << quint8(1) << quint64(1) << quint8(0) << false;
             out << false << false << false << quint32(0xffffffff);
         })},
    };
    // The cuts fall after the version, after the type, after the capture number (1 + 1 + 8 = 10
    // bytes), in the middle, and one byte before the end.
    for (const qsizetype cut : {qsizetype(1), qsizetype(2), qsizetype(10), read.size() / 2, read.size() - 1})
        cases.push_back({"cut short", read.left(cut)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(accessibilitywire::readQuestion(c.bytes), std::nullopt);
        // The same bytes are no answer either: a question, even a damaged one, must not pass for a
        // snapshot.
        EXPECT_EQ(accessibilitywire::readSnapshot(c.bytes), std::nullopt);
    }
    const QByteArray snapshot = accessibilitywire::snapshot(Snapshot{});
    EXPECT_EQ(accessibilitywire::readSnapshot(snapshot.left(snapshot.size() - 1)), std::nullopt);
    EXPECT_EQ(accessibilitywire::readSnapshot(snapshot + "x"), std::nullopt);
    EXPECT_EQ(accessibilitywire::readYesNo(QByteArray()), std::nullopt);
    // A whole snapshot is still no yes or no, so the answer's kind is checked as well as its
    // presence.
    EXPECT_EQ(accessibilitywire::readYesNo(snapshot), std::nullopt);
}

TEST(ReaderMessages, AreTakenWholeHoweverTheyArrive) {
    const QByteArray first = QByteArrayLiteral("first");
    // 70000 is more than 16 bits can count, and it spreads over many pieces of 4096 bytes.
    const QByteArray second(70000, 'x');
    // The empty message in the middle must be delivered as a message, not mistaken for nothing
    // having arrived.
    const QByteArray stream = readermessages::framed(first) + readermessages::framed(QByteArray()) +
                              readermessages::framed(second);
    // Pieces of one byte split even the length in front of a message, while the last size delivers
    // all three messages at once.
    for (const qsizetype piece : {qsizetype(1), qsizetype(3), qsizetype(4096), stream.size()}) {
        SCOPED_TRACE(piece);
        QByteArray buffer;
        QList<QByteArray> taken;
        bool broken = false;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            buffer += stream.mid(at, piece);
            // One piece can complete several messages, so taking goes on until nothing whole is
            // left. What remains stays in the buffer for the next piece; nullopt with broken still
            // false means more bytes are needed.
            while (const auto message = readermessages::take(buffer, broken))
                taken.append(*message);
            ASSERT_FALSE(broken);
        }
        EXPECT_EQ(taken, QList<QByteArray>({first, QByteArray(), second}));
        EXPECT_TRUE(buffer.isEmpty());
    }
    // A length past the largest message is no message: nothing is taken, whatever follows.
    QByteArray huge = readermessages::framed(first);
    // The length stands in front with its highest byte first, so changing this byte makes it
    // enormous.
    huge[0] = char(0x7f);
    bool broken = false;
    EXPECT_EQ(readermessages::take(huge, broken), std::nullopt);
    // The flag tells a stream that can't be continued from one that merely waits for more bytes.
    EXPECT_TRUE(broken);
}

TEST(ReaderMessages, CrossASocketWholeAndEndWithIt) {
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    // Larger than the socket holds at once: written while the other side reads.
    const QByteArray large(3 * 1024 * 1024, 'y');
    // Writing needs a thread of its own: it blocks once the socket is full, and on a single thread
    // the reads below would never begin.
    std::thread writer([&] {
        EXPECT_TRUE(readermessages::write(ends[0], QByteArrayLiteral("question")));
        EXPECT_TRUE(readermessages::write(ends[0], large));
        ::close(ends[0]);
    });
    // The large message may already be waiting behind this one, so the read must stop exactly at
    // the first message's end.
    EXPECT_EQ(readermessages::read(ends[1]), QByteArrayLiteral("question"));
    EXPECT_EQ(readermessages::read(ends[1]), large);
    writer.join();
    EXPECT_EQ(readermessages::read(ends[1]), std::nullopt) << "the other end closed";
    // Writing to a closed socket raises SIGPIPE by default, which would end the process; the
    // failure has to come back as false instead.
    EXPECT_FALSE(readermessages::write(ends[1], QByteArrayLiteral("to nobody")));
    ::close(ends[1]);
}

// The reader keeps a capture's reading from one of its reads to the next: the focused element is
// searched for once per capture, again when asked to, and afresh for the next capture.
TEST(AccessibilityAnswerer, SearchesForTheFocusOncePerCaptureUnlessAskedAgain) {
    FakeAccessibility accessibility;
    accessibility.trusted = true;
    accessibility.focused = std::make_shared<FakeElementNode>();
    accessibility.focused->selectedText = QStringLiteral("brave");
    // One answerer serves all the steps, since what it remembers between reads is what is being
    // tested.
    AccessibilityAnswerer answerer(accessibility);
    struct Step {
        const char* name;
        quint64 capture;
        bool refresh;
        // The running total since the start, not the searches of this step.
        int searches;
    };
    // The second read of capture 1 adds no search, and its refresh adds one. Captures 2 and 3 add
    // one each: a refresh on a first read does not search twice, so the total ends at 4, not 5.
    const std::vector<Step> steps = {
        {"a capture's first read", 1, false, 1},
        {"its second read", 1, false, 1},
        {"its read after a refresh", 1, true, 2},
        {"another capture's first read", 2, false, 3},
        {"a refresh on another capture's first read", 3, true, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ReadQuestion read;
        read.capture = step.capture;
        read.refresh = step.refresh;
        const auto found = accessibilitywire::readSnapshot(answerer.answer(accessibilitywire::question(read)));
        ASSERT_TRUE(found.has_value());
        // Holds for the remembered read too: skipping the search must not lose the text.
        EXPECT_EQ(found->selectedText, QStringLiteral("brave"));
        EXPECT_EQ(accessibility.focusedElementCalls, step.searches);
    }
    EXPECT_EQ(accessibilitywire::readYesNo(answerer.answer(accessibilitywire::question(TrustQuestion{}))), true);
    EXPECT_EQ(accessibilitywire::readYesNo(answerer.answer(accessibilitywire::question(EnableQuestion{}))), true);
    EXPECT_EQ(accessibility.enableCalls, 1);
    // An unreadable question gets an empty reply, which neither readSnapshot nor readYesNo
    // accepts, so it can't be taken for a finding or a no.
    EXPECT_TRUE(answerer.answer(QByteArrayLiteral("not a question")).isEmpty());
}

} // namespace
