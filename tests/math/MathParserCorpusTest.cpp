#include "fuzz/MathParserFuzzHarness.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

// Replays the fuzzer's saved inputs (seeds and everything it once found) through the same
// harness: no crash, no escaped exception, and parsed input written back parses again.
TEST(MathParserCorpus, SavedInputsStaySound) {
    const QDir dir(QStringLiteral(VONTEL_MATH_FUZZ_CORPUS));
    const auto files = dir.entryInfoList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const auto& info : files) {
        SCOPED_TRACE(info.fileName().toStdString());
        QFile file(info.absoluteFilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto run = vontel::math::fuzz::exerciseParser(file.readAll());
        EXPECT_TRUE(run.soundRoundTrip()) << run.latex.toStdString() << ": " << run.reparseError.toStdString();
    }
}
