// Runs the gallery and checks that every image it announces was written and shows something.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct GalleryRun {
    // Stays -1 when the gallery does not finish in time, so a test that expects 0 or 2 fails on
    // it.
    int exitCode = -1;
    QString out;
    QString err;
};

GalleryRun gallery(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VONTEL_GALLERY), arguments);
    GalleryRun run;
    // The limit is four minutes, as a full rendering goes through here too. On a time-out the
    // defaults are returned with both outputs empty, and the QProcess destructor kills what still
    // runs.
    if (!process.waitForFinished(240'000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

// Blank: every pixel has the colour of the first one.
bool isBlank(const QImage& image) {
    // With 32 bits per pixel a scan line can be read as an array of QRgb, whatever format the file
    // was stored in. The image must not be null, since pixel (0, 0) is read next; the caller
    // asserts that first.
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = rgba.pixel(0, 0);
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgba.constScanLine(y));
        for (int x = 0; x < rgba.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    return true;
}

} // namespace

// The listing serves as the expectation for the rendering: names are checked first, then the files
// in a fresh folder are compared with them.
TEST(GalleryTest, WritesEveryAnnouncedImageAndNoneIsBlank) {
    const GalleryRun listing = gallery({QStringLiteral("--list")});
    ASSERT_EQ(listing.exitCode, 0) << listing.err.toStdString();
    const QStringList expected = listing.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(expected.isEmpty());
    // The page-translation window renders in a program of its own, which the gallery runs.
    EXPECT_FALSE(expected.filter(QRegularExpression(QStringLiteral("^translationwindow-"))).isEmpty());
    EXPECT_FALSE(expected.filter(QRegularExpression(QStringLiteral("^menubar-"))).isEmpty());
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        // Becomes true when the name ends in one of the six pairs of appearance and language, such
        // as "-light-en.png" or "-dark-zh-Hant.png".
        bool named = false;
        for (const char* appearance : {"-light-", "-dark-"}) {
            for (const char* language : {"en", "zh-Hans", "zh-Hant"})
                named = named || name.endsWith(QLatin1String(appearance) + QLatin1String(language) + QLatin1String(".png"));
        }
        EXPECT_TRUE(named);
    }

    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const GalleryRun rendering = gallery({out.path()});
    ASSERT_EQ(rendering.exitCode, 0) << rendering.err.toStdString();

    const QStringList written = QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    // The loop below finds announced images that are missing; this count finds files that were
    // written without being announced.
    EXPECT_EQ(written.size(), expected.size());
    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const QImage image(QDir(out.path()).filePath(name));
        ASSERT_FALSE(image.isNull()) << "not written or unreadable";
        EXPECT_FALSE(isBlank(image));
    }
}

TEST(GalleryTest, RendersOnlyTheScenesAskedFor) {
    // The filter text comes from the end of the file names, so a name with another appearance or
    // language in the result shows that the filter let too much through.
    const GalleryRun listing = gallery({QStringLiteral("--list"), QStringLiteral("--only"), QStringLiteral("-dark-zh-Hans")});
    ASSERT_EQ(listing.exitCode, 0);
    const QStringList names = listing.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names)
        EXPECT_TRUE(name.endsWith(QLatin1String("-dark-zh-Hans.png"))) << name.toStdString();
}

TEST(GalleryTest, RefusesToRunWithoutAnOutputFolder) {
    // Code 2 tells a deliberate refusal from a crash or a time-out, which gallery() reports as -1.
    EXPECT_EQ(gallery({}).exitCode, 2);
}
