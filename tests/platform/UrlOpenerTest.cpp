/*
 * Checks which addresses are passed to the desktop's opener and what environment the started
 * program receives. The address rules run against a fake that records what it was asked to open.
 * The environment test goes through the shared opener instead, with a shell script named xdg-open
 * placed first on PATH, and reads the file that script leaves behind.
 */
#include "platform/ChildEnvironment.h"
#include "platform/UrlOpener.h"
#include "platform/fake/FakeUrlOpener.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>

using vontel::platform::FakeUrlOpener;

TEST(UrlOpenerTest, HandsOnOnlyAbsoluteWebAddresses) {
    struct Case {
        const char* address;
        bool opens;
    };
    const std::vector<Case> cases{
        {"https://example.com/changelog", true},
        {"http://example.com", true},
        {"HTTPS://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"/usr/bin/xterm", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        FakeUrlOpener opener;
        EXPECT_EQ(opener.open(QUrl(QString::fromLatin1(c.address))), c.opens);
        // A refused address must not reach the opener either, so the record is checked along with
        // the result.
        EXPECT_EQ(opener.opened.size(), c.opens ? 1 : 0);
    }
}

// A switch the program sets for its own process (GTK's accessibility bridge off) is not handed to the
// browser a link opens, which gets what the program was given instead.
TEST(UrlOpenerTest, TheBrowserGetsTheEnvironmentWithoutWhatWasSetForTheProgramAlone) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString seen = folder.filePath(QStringLiteral("seen"));
    QFile opener(folder.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script writes to a ".part" file and renames it when done, so once the awaited name
    // exists its content is complete.
    opener.write("#!/bin/sh\n{ echo \"url=$1\"; env; } > \"$VONTEL_TEST_SEEN.part\"\nmv \"$VONTEL_TEST_SEEN.part\" "
                 "\"$VONTEL_TEST_SEEN\"\n");
    opener.close();
    opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The old PATH stays behind the folder because the script itself needs env and mv from it.
    qputenv("PATH", QFile::encodeName(folder.path()) + ':' + qgetenv("PATH"));
    qputenv("VONTEL_TEST_SEEN", QFile::encodeName(seen));
    // One variable has a value before the program overrides it and the other has none, which
    // covers both restoring a value and leaving a variable out.
    qputenv("VONTEL_TEST_GIVEN", "as given");
    qunsetenv("NO_AT_BRIDGE");

    vontel::platform::setForThisProcessOnly("NO_AT_BRIDGE", "1");
    vontel::platform::setForThisProcessOnly("VONTEL_TEST_GIVEN", "for the program");
    EXPECT_EQ(qgetenv("NO_AT_BRIDGE"), "1");
    EXPECT_EQ(qgetenv("VONTEL_TEST_GIVEN"), "for the program");

    ASSERT_TRUE(vontel::platform::UrlOpener::shared().open(QUrl(QStringLiteral("https://example.com/a b?c=d"))));
    QElapsedTimer waited;
    waited.start();
    // The script runs as a process of its own, so the test polls every 20 ms and gives up after
    // ten seconds.
    while (!QFile::exists(seen) && waited.elapsed() < 10000)
        QThread::msleep(20);
    QFile file(seen);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the browser was not started";
    const QList<QByteArray> lines = file.readAll().split('\n');
    // The space must arrive percent-encoded, as one argument.
    EXPECT_TRUE(lines.contains("url=https://example.com/a%20b?c=d"));
    EXPECT_TRUE(lines.contains("VONTEL_TEST_GIVEN=as given"));
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const QByteArray& line) { return line.startsWith("NO_AT_BRIDGE="); }));
}
