// The program's side of the accessibility reader against readers that misbehave, each a small script
// on the reader's end of the socket: every question is answered once, later than the asking, with the
// reader's answer or with nothing, and a reader that breaks the exchange is ended and replaced.
#include "platform/reader/AccessibilityReaderProcess.h"

#include "CaptureRuns.h"
#include "LogCapture.h"

#include "ProcessState.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

#include <csignal>
#include <vector>

using namespace vontel;
using namespace vontel::platform;
using namespace std::chrono_literals;

namespace {

// Reads the questions on descriptor 3 and answers each as the behaviour says.
const char* const kReaderScript = R"(#!/usr/bin/python3
import os, struct, sys, time
behaviour = sys.argv[0].rsplit("/", 1)[1]
sock = 3
def read(n):
    data = b""
    while len(data) < n:
        more = os.read(sock, n - len(data))
        if not more:
            sys.exit(0)
        data += more
    return data
def send(payload):
    os.write(sock, struct.pack(">I", len(payload)) + payload)
if behaviour == "ends":
    sys.exit(0)
if behaviour == "fails":
    sys.exit(3)
while True:
    question = read(struct.unpack(">I", read(4))[0])
    if behaviour == "echoes":
        send(struct.pack(">q", time.monotonic_ns()) + question)
    elif behaviour == "overlong":
        os.write(sock, struct.pack(">I", 0x7fffffff))
    elif behaviour == "unstamped":
        send(b"no")
    elif behaviour == "twice":
        send(struct.pack(">q", time.monotonic_ns()) + question)
        send(struct.pack(">q", time.monotonic_ns()) + question)
    elif behaviour == "silent":
        pass
    elif behaviour == "crashes":
        os.kill(os.getpid(), 11)
)";

class ReaderScripts {
public:
    QString path(const QString& behaviour) {
        const QString file = m_dir.filePath(behaviour);
        if (!QFile::exists(file)) {
            QFile script(file);
            script.open(QIODevice::WriteOnly);
            script.write(kReaderScript);
            script.close();
            script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return file;
    }

private:
    QTemporaryDir m_dir;
};

struct Answer {
    bool came = false;
    bool duringAsk = false;
    std::optional<QByteArray> bytes;
    // What the reader said the answer took, as known when it came.
    std::optional<std::chrono::nanoseconds> took;
};

// Asks and records how the answer came.
std::shared_ptr<Answer> ask(AccessibilityReaderProcess& reader, const QByteArray& question,
                            std::chrono::milliseconds bound = 5s) {
    auto answer = std::make_shared<Answer>();
    // Outlives this call: the answer is meant to come after it.
    auto asking = std::make_shared<bool>(true);
    reader.ask(question, bound, [answer, asking, &reader](std::optional<QByteArray> bytes) {
        answer->duringAsk = *asking;
        answer->took = reader.lastAnswerTook();
        answer->came = true;
        answer->bytes = std::move(bytes);
    });
    *asking = false;
    return answer;
}

TEST(AccessibilityReaderProcess, AnswersEachQuestionOnceInTurn) {
    ReaderScripts scripts;
    AccessibilityReaderProcess reader(scripts.path(QStringLiteral("echoes")));
    std::vector<std::shared_ptr<Answer>> answers;
    for (const char* question : {"first", "second", ""})
        answers.push_back(ask(reader, QByteArray(question)));
    // A reader that answers at once may answer before the program's write returns: many questions,
    // so that some do.
    for (int i = 0; i < 200; ++i)
        answers.push_back(ask(reader, QByteArray::number(i)));
    ASSERT_TRUE(test::turnUntil([&] { return answers.back()->came; }, 20s));
    EXPECT_EQ(answers[0]->bytes, QByteArray("first"));
    EXPECT_EQ(answers[1]->bytes, QByteArray("second"));
    EXPECT_EQ(answers[2]->bytes, QByteArray(""));
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(answers[3 + i]->bytes, QByteArray::number(i));
    for (const auto& answer : answers) {
        EXPECT_FALSE(answer->duringAsk);
        ASSERT_TRUE(answer->took.has_value());
        EXPECT_GE(answer->took->count(), 0) << "an answer said to come before its question";
    }
}

TEST(AccessibilityReaderProcess, AReaderThatBreaksTheExchangeIsEndedAndReplaced) {
    struct Case {
        const char* name;
        const char* behaviour;
        std::chrono::milliseconds bound;
        // What the log says of the failure, and of how the reader ended.
        QString failure;
        QString end;
    };
    const QString killed = QStringLiteral("by signal 9 (Killed)");
    // Bounds far beyond the waits below but where the bound is the point: the rest is seen at once.
    const std::vector<Case> cases = {
        {"ends at once", "ends", 60s, QStringLiteral("ended"), QStringLiteral("with exit status 0")},
        {"fails at once", "fails", 60s, QStringLiteral("ended"), QStringLiteral("with exit status 3")},
        {"crashes at a question", "crashes", 60s, QStringLiteral("ended"),
         QStringLiteral("by signal 11 (Segmentation fault)")},
        {"says a length past the largest message", "overlong", 60s, QStringLiteral("broke the exchange"), killed},
        {"answers without the time it answered", "unstamped", 60s, QStringLiteral("broke the exchange"), killed},
        {"answers twice", "twice", 60s, QStringLiteral("broke the exchange"), killed},
        {"does not answer within the bound", "silent", 300ms, QStringLiteral("gave no answer in time"), killed},
    };
    ReaderScripts scripts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        AccessibilityReaderProcess reader(scripts.path(QString::fromLatin1(c.behaviour)));
        ASSERT_TRUE(test::turnUntil([&] { return reader.processId().has_value(); }, 5s));
        const qint64 first = *reader.processId();
        // "twice" breaks the exchange only after its first, good, answer.
        const bool answersFirst = std::string_view(c.behaviour) == "twice";
        const auto answer = ask(reader, QByteArrayLiteral("question"), c.bound);
        ASSERT_TRUE(test::turnUntil([&] { return answer->came; }, 5s));
        EXPECT_FALSE(answer->duringAsk);
        EXPECT_EQ(answer->bytes.has_value(), answersFirst);
        EXPECT_TRUE(test::turnUntil([&] { return test::processEnded(first); }, 2s)) << "the broken reader lives on";
        const QString ended = QStringLiteral("Accessibility reader %1 ended %2").arg(first).arg(c.end);
        EXPECT_TRUE(test::turnUntil([&] { return log.lines().contains(ended); }, 10s))
            << ended.toStdString() << " not in\n" << log.lines().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(log.lines().contains(QStringLiteral("Accessibility reader %1 %2: it is replaced")
                                             .arg(first)
                                             .arg(c.failure)))
            << log.lines().join(QLatin1Char('\n')).toStdString();
        if (!answersFirst) {
            // The next question goes to a reader of its own.
            const auto next = ask(reader, QByteArrayLiteral("again"), c.bound);
            ASSERT_TRUE(test::turnUntil([&] { return reader.processId().has_value() || next->came; }, 5s));
            EXPECT_NE(reader.processId().value_or(first), first);
            ASSERT_TRUE(test::turnUntil([&] { return next->came; }, 5s));
        }
    }
}

// What this process writes to its standard error while the object lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file.open();
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    QString text() {
        restore();
        m_file.seek(0);
        return QString::fromLocal8Bit(m_file.readAll());
    }

private:
    void restore() {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }
    QTemporaryFile m_file;
    int m_saved = -1;
};

// Without the reader every capture is left to the copy: whoever started the program is told, once.
TEST(AccessibilityReaderProcess, WithoutAReaderEveryQuestionGoesUnansweredLater) {
    for (const QString& program : {QString(), QStringLiteral("/nonexistent/vontel-accessibility-reader")}) {
        SCOPED_TRACE(program.toStdString());
        StandardErrorCapture standardError;
        AccessibilityReaderProcess reader(program);
        const auto first = ask(reader, QByteArrayLiteral("question"));
        const auto second = ask(reader, QByteArrayLiteral("another"));
        ASSERT_TRUE(test::turnUntil([&] { return first->came && second->came; }, 5s));
        const QString said = standardError.text();
        EXPECT_EQ(said.count(QStringLiteral("vontel: the accessibility reader (vontel-accessibility-reader) could not "
                                            "be started: ") +
                             (program.isEmpty() ? QStringLiteral("not installed") : program) +
                             QStringLiteral("; selected text is taken by the copy alone\n")),
                  1)
            << said.toStdString();
        EXPECT_EQ(first->bytes, std::nullopt);
        EXPECT_EQ(second->bytes, std::nullopt);
        EXPECT_FALSE(first->duringAsk);
        EXPECT_FALSE(second->duringAsk);
        EXPECT_EQ(reader.processId(), std::nullopt);
    }
}

} // namespace
