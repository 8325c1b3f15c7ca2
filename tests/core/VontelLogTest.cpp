#include "core/VontelLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

using vontel::VontelLog;

namespace {

class VontelLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(".vontel.log");
        VontelLog::redirectForTesting(path);
    }
    QString contents() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    QTemporaryDir dir;
    QString path;
};

const QRegularExpression kLine(QStringLiteral(R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ\] )"));

} // namespace

TEST(VontelLogPath, DefaultsToDotFileInHome) {
    VontelLog::redirectForTesting(QString());
    EXPECT_EQ(VontelLog::logFilePath(), QDir::homePath() + "/.vontel.log");
}

TEST_F(VontelLogTest, FirstCallStartsAfreshAndKeepsThePreviousRunsLogBesideIt) {
    const QString previous = path + QStringLiteral(".1");
    for (const auto& [file, text] : {std::pair{previous, "the run before last\n"}, std::pair{path, "old run\n"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    ::chmod(QFile::encodeName(path).constData(), 0644);
    VontelLog::log("hello");
    const QString text = contents();
    EXPECT_FALSE(text.contains("old run"));
    EXPECT_TRUE(kLine.match(text).hasMatch()) << text.toStdString();
    EXPECT_TRUE(text.endsWith("] hello\n"));
    EXPECT_EQ(text.count('\n'), 1);
    // The previous run's log, a crash line at its end included, survives this start; only one is kept.
    QFile kept(previous);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old run\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(previous).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Later calls of the same run append, and leave the kept log alone.
    VontelLog::log("again");
    EXPECT_EQ(contents().count('\n'), 2);
    kept.seek(0);
    EXPECT_EQ(kept.readAll(), "old run\n");
}

// Begun at start (before anything logs): the previous run's log is kept then, and the first line
// of the run only appends, whichever comes first.
TEST_F(VontelLogTest, BegunAtStartTheRunsFirstLineOnlyAppends) {
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old run\n");
    }
    VontelLog::beginRun();
    EXPECT_EQ(contents(), QString());
    const QString previous = path + QStringLiteral(".1");
    QFile kept(previous);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old run\n");
    // A crash's line, written past the log, before the first call.
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("crash\n");
    }
    VontelLog::beginRun();
    VontelLog::log("first");
    EXPECT_TRUE(contents().startsWith("crash\n[")) << contents().toStdString();
    kept.seek(0);
    EXPECT_EQ(kept.readAll(), "old run\n");
}

TEST_F(VontelLogTest, LinesAreAppendedAsGiven) {
    VontelLog::log("one");
    VontelLog::log("two\nthree");
    VontelLog::log("");
    const QStringList lines = contents().split('\n');
    ASSERT_EQ(lines.size(), 5); // trailing empty piece after the last line feed
    EXPECT_TRUE(lines[0].endsWith("] one"));
    EXPECT_TRUE(lines[1].endsWith("] two"));
    EXPECT_EQ(lines[2], "three");
    EXPECT_TRUE(kLine.match(lines[3]).hasMatch());
    EXPECT_TRUE(lines[3].endsWith("] ")); // empty message: stamp and separator only
}

TEST_F(VontelLogTest, DeletedFileIsRecreatedWithTheNextLineOnly) {
    VontelLog::log("before");
    ASSERT_TRUE(QFile::remove(path));
    VontelLog::log("after");
    const QString text = contents();
    EXPECT_FALSE(text.contains("before"));
    EXPECT_EQ(text.count('\n'), 1);
    EXPECT_TRUE(text.endsWith("] after\n"));
}

TEST_F(VontelLogTest, FileIsOwnerOnlyEvenIfItExistedWithWiderPermissions) {
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(path).constData(), 0644);
    VontelLog::log("secret selection");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(VontelLogTest, ConcurrentAppendsLeaveWholeLines) {
    constexpr int kThreads = 8;
    constexpr int kLinesPerThread = 300;
    const QString payload(500, QLatin1Char('x'));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &payload] {
            for (int i = 0; i < kLinesPerThread; ++i)
                VontelLog::log(QStringLiteral("t%1 i%2 ").arg(t).arg(i) + payload);
        });
    }
    for (auto& th : threads)
        th.join();
    const QStringList lines = contents().split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kThreads * kLinesPerThread);
    const QRegularExpression whole(QStringLiteral(R"(^\[[^\]]+\] t\d+ i\d+ x{500}$)"));
    for (const QString& line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.left(80).toStdString();
}
