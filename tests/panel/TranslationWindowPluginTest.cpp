// The translation window's plugin: Qt WebEngine stays out of the process until the window is
// first wanted, and the plugin is found in the build tree and in an installed layout.
#include "panel/TranslationWindowLoader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPluginLoader>
#include <QProcess>
#include <QTemporaryDir>

using namespace vontel::panel;

namespace {

// Looks for the library among the files mapped into this process, which Linux lists in
// /proc/self/maps. If the list cannot be read the answer is false, so the check after loading
// fails rather than passing unnoticed.
bool webEngineIsMapped() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

TEST(TranslationWindowPlugin, WebEngineIsLoadedOnlyWithTheWindowsPlugin) {
    // This holds only while nothing in the process has loaded the plugin, so the test must run
    // before any other that does.
    ASSERT_FALSE(webEngineIsMapped()) << "a program that never opens the window must not carry Qt WebEngine";
    ASSERT_NE(TranslationWindowLoader::factory(), nullptr);
    EXPECT_TRUE(webEngineIsMapped());
}

TEST(TranslationWindowPlugin, InstalledProgramFindsThePluginBesideIt) {
    QTemporaryDir prefix;
    ASSERT_TRUE(prefix.isValid());
    QProcess install;
    // Runs the real install step for the plugin's component alone, into a temporary directory, so
    // the build must already contain the plugin.
    install.start(QStringLiteral(VONTEL_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VONTEL_BUILD_DIR), QStringLiteral("--prefix"),
                   prefix.path(), QStringLiteral("--component"), QStringLiteral("translation_window")});
    // Also false when cmake could not be started.
    ASSERT_TRUE(install.waitForFinished(60000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

    const QString bin = prefix.filePath(QStringLiteral("bin"));
    const QStringList candidates = TranslationWindowLoader::candidatePaths(bin);
    // Outside the build tree the installed place is the only one.
    ASSERT_EQ(candidates.size(), 1);
    EXPECT_TRUE(candidates.first().startsWith(prefix.path() + QLatin1Char('/')));
    ASSERT_TRUE(QFileInfo::exists(candidates.first())) << candidates.first().toStdString();
    QPluginLoader loader(candidates.first());
    // The cast gives null both when loading fails and when the loaded object has another
    // interface.
    EXPECT_NE(qobject_cast<TranslationWindowFactory*>(loader.instance()), nullptr)
        << loader.errorString().toStdString();
}

TEST(TranslationWindowPlugin, ProgramsInTheBuildTreeAlsoLookThere) {
    const QStringList candidates = TranslationWindowLoader::candidatePaths(QCoreApplication::applicationDirPath());
    // The installed place and the build tree's own, the latter last.
    ASSERT_EQ(candidates.size(), 2);
    // Canonical paths are compared, so symbolic links or ".." in either spelling make no
    // difference.
    EXPECT_EQ(QFileInfo(candidates.last()).canonicalPath(),
              QFileInfo(QStringLiteral(VONTEL_BUILD_DIR "/plugins")).canonicalFilePath());
}
