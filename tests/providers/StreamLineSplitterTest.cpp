/*
 * Checks that a byte stream is cut into the same lines however the reads happen to fall. The
 * split() helper feeds a splitter in reads of a chosen size and then calls finish(), which hands
 * over a last line that has no terminator. LF, CR and CR LF each end a line.
 */
#include "providers/StreamLineSplitter.h"

#include <gtest/gtest.h>

#include <QStringList>

using vontel::providers::StreamLineSplitter;

namespace {

// Feeds `bytes` in reads of `readSize` bytes (0: one read) and collects the decoded lines.
QStringList split(const QByteArray& bytes, qsizetype readSize) {
    StreamLineSplitter splitter;
    QStringList lines;
    const auto onLine = [&](QByteArrayView line) {
        lines.append(QString::fromUtf8(line));
        return true;
    };
    // The floor of 1 keeps the step positive for empty input. With five bytes and a read size of
    // 2, the reads are 2, 2 and 1 bytes long.
    const qsizetype step = readSize > 0 ? readSize : std::max<qsizetype>(bytes.size(), 1);
    for (qsizetype i = 0; i < bytes.size(); i += step)
        splitter.feed(QByteArrayView(bytes).sliced(i, std::min(step, bytes.size() - i)), onLine);
    splitter.finish(onLine);
    return lines;
}

struct SplitCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

} // namespace

// Read size 1 parts every CR from its LF and every character from its own bytes, so the splitter
// has to remember a CR across reads. Expected lines are the same for all sizes.
TEST(StreamLineSplitter, SplitsEveryTerminatorWhateverTheReadSize) {
    const std::vector<SplitCase> cases = {
        {"LF", "a\nb\n", {"a", "b"}},
        {"CRLF", "a\r\nb\r\n", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"mixed", "a\r\n\r\nb\n\nc\r\rd", {"a", "", "b", "", "c", "", "d"}},
        {"empty lines keep their place", "\n\n", {"", ""}},
        {"last line without terminator", "data: x\ndata: y", {"data: x", "data: y"}},
        {"CR then LF is one terminator, LF then CR two", "a\r\nb\n\rc", {"a", "b", "", "c"}},
        {"Chinese text", QByteArray("中文\r\n翻译"), {QStringLiteral("中文"), QStringLiteral("翻译")}},
        {"four-byte character", QByteArray("\xF0\x9F\x98\x80!\n"), {QString::fromUtf8("\xF0\x9F\x98\x80!")}},
        {"nothing", "", {}},
    };
    for (const SplitCase& c : cases) {
        for (qsizetype readSize : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(5)}) {
            SCOPED_TRACE(std::string(c.name) + ", read size " + std::to_string(readSize));
            EXPECT_EQ(split(c.bytes, readSize), c.lines);
        }
    }
}

TEST(StreamLineSplitter, StopsWhenTheHandlerSaysSo) {
    StreamLineSplitter splitter;
    QStringList lines;
    const bool goOn = splitter.feed("a\nstop\nb\n", [&](QByteArrayView line) {
        lines.append(QString::fromUtf8(line));
        // The line that stops the feed is itself still delivered; "b", though part of the same
        // read, is not.
        return line != "stop";
    });
    EXPECT_FALSE(goOn);
    EXPECT_EQ(lines, QStringList({"a", "stop"}));
}

// All 5000 lines arrive in a single read with no LF among them.
TEST(StreamLineSplitter, LongCarriageReturnFramedReadIsSplitWhole) {
    QByteArray bytes;
    for (int i = 0; i < 5000; ++i)
        bytes += "data: " + QByteArray::number(i) + '\r';
    const QStringList lines = split(bytes, 0);
    ASSERT_EQ(lines.size(), 5000);
    EXPECT_EQ(lines.back(), "data: 4999");
}
