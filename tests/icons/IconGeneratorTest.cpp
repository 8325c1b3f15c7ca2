// The build-time generator refuses drawings that break the catalogue's rules, so a slip in the drawing
// file stops the build with a message naming the line.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Outcome of one generator process, copied out of the temporary directory before generate()
// deletes it. An empty casesHeader means that the header could not be opened, which is normal for
// a refused drawing.
struct GeneratorRun {
    int exitCode = -1;
    QString errors;
    QString casesHeader;
};

// Runs the generator executable as a separate process with two arguments, the drawings file and an
// output directory, so the tests see the exit code and messages a build would see. Failures in
// here are reported with EXPECT because ASSERT can only be used in functions returning void.
GeneratorRun generate(const QByteArray& drawings) {
    QTemporaryDir dir;
    EXPECT_TRUE(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("drawings.txt")));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(drawings);
    // Closing flushes QFile's buffer; without it the child process could read a cut-off or empty
    // drawing.
    file.close();
    QProcess process;
    process.start(QStringLiteral(VONTEL_ICONGEN), {file.fileName(), dir.filePath(QStringLiteral("out"))});
    // Waits up to 30 seconds, since the exit code and the error text are complete only once the
    // process has ended.
    EXPECT_TRUE(process.waitForFinished(30000));
    GeneratorRun run;
    run.exitCode = process.exitCode();
    run.errors = QString::fromUtf8(process.readAllStandardError());
    QFile header(dir.filePath(QStringLiteral("out/icons/VaskIconCases.h")));
    if (header.open(QIODevice::ReadOnly))
        run.casesHeader = QString::fromUtf8(header.readAll());
    return run;
}

// Two icons in alphabetical order that cover a trailing number, a name that is a C++ keyword, and
// a fill layer that reuses the first outline layer through @outline.0.
const QByteArray kValid = "icon arrow-up-right-2 sf arrow.up.right\n"
                          "weight outline\n"
                          "layer stroke: M 5.5 18.5; L 18.5 5.5\n"
                          "icon switch\n"
                          "weight outline\n"
                          "layer fill: M 4 4; L 8 4; L 8 8; Z\n"
                          "weight fill\n"
                          "layer fill+stroke: @outline.0\n";

// A hyphen is dropped and the next letter capitalised, so arrow-up-right-2 becomes arrowUpRight2.
// The keyword switch takes a trailing underscore to be a legal enumerator.
TEST(IconGenerator, WritesTheEnumerationFromTheRawValues) {
    const GeneratorRun run = generate(kValid);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.casesHeader.contains(QStringLiteral("    arrowUpRight2,\n")));
    EXPECT_TRUE(run.casesHeader.contains(QStringLiteral("    switch_,\n")));
    EXPECT_TRUE(run.casesHeader.contains(QStringLiteral("kVaskIconCount = 2;")));
}

TEST(IconGenerator, RefusesDrawingsThatBreakTheRules) {
    struct Case {
        const char* name;
        QByteArray drawings;
        const char* message;
    };
    // The offending values sit close to the accepted ones: 4.50 should be written 4.5, x = 25 lies
    // beyond the 24-unit grid, and a stop at 1.5 exceeds 1. The texts nan and 1e1 are here because
    // common number parsers accept them.
    const Case cases[] = {
        {"open fill", "icon a\nweight outline\nlayer fill: M 4 4; L 8 4\n", "open subpath"},
        {"four decimals", "icon a\nweight outline\nlayer stroke: M 4.1234 4; L 8 4\n", "three decimals"},
        {"off the grid", "icon a\nweight outline\nlayer stroke: M 4 4; L 25 4\n", "outside the grid"},
        {"not shortest", "icon a\nweight outline\nlayer stroke: M 4.50 4; L 8 4\n", "shortest form"},
        {"mixed subpaths", "icon a\nweight outline\nlayer stroke: M 4 4; L 8 4; Z; M 1 1; L 2 2\n", "mixes"},
        {"colour on a stroke", "icon a\nweight outline\nlayer stroke rgb FFFFFF: M 4 4; L 8 4\n", "fill-only"},
        {"odd opacity", "icon a\nweight outline\nlayer fill opacity 0.5: M 4 4; L 8 4; L 8 8; Z\n", "opacity"},
        {"out of order", "icon b\nweight outline\nlayer stroke: M 4 4; L 8 4\nicon a\n", "alphabetical"},
        {"bad raw value", "icon arrow--down\nweight outline\nlayer stroke: M 4 4; L 8 4\n", "kebab-case"},
        {"fill and duotone",
         "icon a\nweight outline\nlayer stroke: M 4 4; L 8 4\nweight fill\nlayer stroke: @outline.0\n"
         "weight duotone\nlayer stroke: @outline.0\n",
         "both fill and duotone"},
        {"unknown command", "icon a\nweight outline\nlayer stroke: M 4 4; Q 8 4 9 9\n", "unknown command"},
        {"no outline", "icon a\n", "every icon draws an outline"},
        {"line without a keyword", "icon a\nweight outline\n: M 4 4; L 8 4\n", "a line starts with"},
        {"outline layer not a number",
         "icon a\nweight outline\nlayer stroke: M 4 4; L 8 4\nweight fill\nlayer stroke: @outline.x\n",
         "no such outline layer"},
        {"not a plain decimal", "icon a\nweight outline\nlayer stroke: M nan 4; L 8 4\n", "not a number"},
        {"exponent", "icon a\nweight outline\nlayer stroke: M 1e1 4; L 8 4\n", "not a number"},
        {"gradient location past the end", "gradient g from 1,1 to 2,2 stops FF0000@0 00FF00@1.5\n",
         "gradient location"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GeneratorRun run = generate(c.drawings);
        // The exit code alone would also pass when a drawing is refused for an unrelated reason,
        // so the message is checked too.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.errors.contains(QString::fromLatin1(c.message))) << run.errors.toStdString();
    }
}

} // namespace
