/*
 * Exercises the settings window as a whole: title and selection, the saved frame, scrolling,
 * closing by keyboard, and the snapshots that write a picture and a geometry line for each pane.
 * Window names are made unique, since the frame is stored in the user defaults under that name and
 * would otherwise pass from one test to another. Snapshots run step by step on a manual clock,
 * driven by a helper until they report an error or success. The provider pane holds a revealed
 * secret, which must appear neither in the files' bytes nor in the picture.
 */
#include "KitTestSupport.h"

#include "core/UserDefaults.h"
#include "kit/settings/SettingsPage.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SettingsWindow.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

using namespace vontel::kit;
using namespace vontel::kit::test;

namespace {

// Typed into the key field and later searched for, as UTF-8 bytes, in every file that a snapshot
// writes.
const QString kSecret = QStringLiteral("sk-very-secret-key");

// The builder makes a fresh page each time it runs, with the secret already revealed. That is the
// hard case for a snapshot, which has to hide the text itself.
SettingsPane pane(const QString& id, const QString& title, bool withSecret = false) {
    return SettingsPane(id, title, QStringLiteral("gearshape"), [withSecret] {
        auto* page = new SettingsPage;
        if (withSecret) {
            auto* field = new SettingsTextField(QStringLiteral("Key"), true);
            field->setText(kSecret);
            field->setRevealed(true);
            field->setObjectName(QStringLiteral("key"));
            page->addGroup(field);
        }
        return page;
    });
}

// The order matters to the tests: "general" is the first pane, used as the fallback, and "about"
// is the last, where a snapshot ends. Only "provider" holds the secret.
QList<SettingsPane> threePanes() {
    return {pane("general", "General"), pane("provider", "Provider", true), pane("about", "About")};
}

// The counter makes names differ within one run of the program: Test1.Settings, Test2.Settings and
// so on.
QString uniqueName() {
    static int n = 0;
    return QStringLiteral("Test%1.Settings").arg(++n);
}

} // namespace

TEST(SettingsWindowTest, StartsOnTheFirstPaneAndItsTitleFollowsTheSelection) {
    SettingsWindow window(threePanes(), uniqueName());
    // The window has a selection as soon as it is built, before it is shown.
    EXPECT_EQ(window.selection(), QStringLiteral("general"));
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("General"));
    EXPECT_FALSE(window.isVisible());

    window.show(QStringLiteral("about"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("About"));
    window.show(QStringLiteral("nothing"));
    // show() ignores an id that names no pane and keeps the current one. setSelection, below,
    // accepts such an id, and the title then falls back to the first pane's.
    EXPECT_EQ(window.selection(), QStringLiteral("about"));

    window.setSelection(QStringLiteral("nowhere"));
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("General"));
    window.close();
    EXPECT_FALSE(window.isVisible());
}

TEST(SettingsWindowTest, ReplacingPanesKeepsOrMovesTheSelection) {
    SettingsWindow window(threePanes(), uniqueName());
    window.show(QStringLiteral("provider"));
    // The same id comes back in another place and with a new title: the selection stays and only
    // the title changes.
    window.update({pane("provider", "Anbieter"), pane("general", "Allgemein")});
    EXPECT_EQ(window.selection(), QStringLiteral("provider"));
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Anbieter"));
    // The selected pane is gone from this list, so the first remaining one takes over.
    window.update({pane("general", "Allgemein")});
    EXPECT_EQ(window.selection(), QStringLiteral("general"));
    // Without panes there is nothing to select, so both the selection and the title become empty.
    window.update({});
    EXPECT_FALSE(window.selection());
    EXPECT_EQ(window.window()->windowTitle(), QString());

    SettingsWindow empty({}, uniqueName());
    EXPECT_FALSE(empty.selection());
    EXPECT_EQ(empty.window()->windowTitle(), QString());
}

TEST(SettingsWindowTest, CentresOnlyAtTheFirstShowingWithoutASavedFrameAndRestoresASavedOne) {
    const QString name = uniqueName();
    QRect moved;
    {
        SettingsWindow window(threePanes(), name);
        EXPECT_TRUE(window.needsCentering());
        window.show();
        EXPECT_FALSE(window.needsCentering());
        // Moved away from the centre, so that a second centring by the next show() would be
        // noticed.
        window.window()->move(window.window()->pos() + QPoint(30, 20));
        moved = window.window()->geometry();
        window.show();
        EXPECT_EQ(window.window()->geometry(), moved);
        window.close();
    }
    // The first window is destroyed at the end of the block above, so its frame must be in the
    // defaults by now, under the fixed prefix and the window's name.
    EXPECT_TRUE(vontel::UserDefaults::open()->contains(QStringLiteral("NSWindow Frame ") + name));
    SettingsWindow again(threePanes(), name);
    // A saved frame replaces the centring, even though this window has never been shown.
    EXPECT_FALSE(again.needsCentering());
    again.show();
    EXPECT_EQ(again.window()->geometry().topLeft(), moved.topLeft());
}

TEST(SettingsWindowTest, AMovedOrResizedFrameIsStoredWhileTheWindowStaysOpen) {
    const QString name = uniqueName();
    const QString key = QStringLiteral("NSWindow Frame ") + name;
    SettingsWindow window(threePanes(), name);
    window.show();
    // The stored bytes are in Qt's own geometry format, so a throwaway widget decodes them. While
    // nothing is stored, restoreGeometry fails and the probe keeps its default geometry, which
    // does not match the window's.
    const auto stored = [&] {
        QWidget probe;
        probe.restoreGeometry(vontel::UserDefaults::open()->value(key).toByteArray());
        return probe.geometry();
    };
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each change starts from the geometry at the time it is called, so the resize acts on the
    // frame that has already been moved.
    const std::vector<Case> cases = {
        {"moved", [&] { window.window()->move(window.window()->pos() + QPoint(40, 25)); }},
        {"resized", [&] { window.window()->resize(window.window()->size() + QSize(60, 30)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        const QRect chosen = window.window()->geometry();
        // Neither hidden nor destroyed: as after a crash, only what was stored counts.
        EXPECT_TRUE(QTest::qWaitFor([&] { return stored() == chosen; }, 3000));
    }
    EXPECT_TRUE(window.isVisible());
}

TEST(SettingsWindowTest, UnderTheWindowManagersTitleBarPagesStartAtTheTopAndScrollWithAThinOverlayBar) {
    SettingsWindow window({SettingsPane(QStringLiteral("long"), QStringLiteral("Long"), QStringLiteral("gearshape"),
                                        [] {
                                            auto* page = new SettingsPage;
                                            // Twelve blocks of 80 come to 960, well over the
                                            // window's height of 500, so the page has to scroll.
                                            for (int i = 0; i < 12; ++i) {
                                                auto* block = new QWidget;
                                                block->setFixedHeight(80);
                                                page->addGroup(block);
                                            }
                                            return page;
                                        })},
                          uniqueName());
    window.show();
    EXPECT_FALSE(window.chrome().buttonsInContent);
    // With the buttons outside the content, no room is kept for them: 12 above the sidebar and 16
    // above the page.
    EXPECT_EQ(window.shell()->sidebarTopPadding(), 12);
    auto* page = qobject_cast<SettingsPage*>(window.shell()->currentContent());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(window.shell()->detailTopInset(), 16);

    // The bar floats over the content: the page's view keeps its whole width.
    QScrollBar* bar = page->overlayScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, 2000));
    // A bar that took its own column would make the viewport narrower than the page.
    EXPECT_EQ(page->viewport()->width(), page->width());
    EXPECT_LE(bar->width(), 10);
    // QRect::right() is left + width - 1, so a bar flush with the edge ends at the page's width
    // minus 1.
    EXPECT_EQ(bar->geometry().right(), page->width() - 1);
    // The overlay bar and the page's own scroll bar must follow each other, so one is moved to the
    // end and the other back to the start.
    bar->setValue(bar->maximum());
    EXPECT_EQ(page->verticalScrollBar()->value(), page->verticalScrollBar()->maximum());
    page->verticalScrollBar()->setValue(0);
    EXPECT_EQ(bar->value(), 0);
}

TEST(SettingsWindowTest, CtrlWClosesTheWindow) {
    SettingsWindow window(threePanes(), uniqueName());
    window.show();
    // Shortcuts in Qt normally work only in the active window, so it is activated before the key
    // is sent.
    QApplication::setActiveWindow(window.window());
    QTest::keyClick(window.window(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(window.isVisible());
}

TEST(SettingsWindowTest, GeometryLinesWriteDoublesInTheirShortestFormWithOneFractionalZero) {
    EXPECT_EQ(SettingsWindow::geometryLine(QRectF(310, 280, 720, 500), QRectF(0, 0, 720, 500), QSize(1440, 1000),
                                           QPointF(26, 26)),
              QStringLiteral("window (310.0, 280.0, 720.0, 500.0) content (0.0, 0.0, 720.0, 500.0) bitmap 1440x1000 "
                             "closeButtonCenter (26.0, 26.0)\n"));
    struct Case {
        double value;
        const char* text;
    };
    // A whole number gets ".0", so 720 becomes "720.0". A value that already has a fraction or an
    // exponent, such as 26.5 or 1e-05, is left in its shortest form.
    for (const Case& c : {Case{720, "720.0"}, Case{26.5, "26.5"}, Case{0, "0.0"}, Case{-12, "-12.0"}, Case{1e-05, "1e-05"},
                          Case{0.1, "0.1"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SettingsWindow::number(c.value), QString::fromLatin1(c.text));
    }
}

namespace {

// Runs one snapshot to its end. An empty result means success and a string is the error, as the
// snapshot's finished signal reports it.
std::optional<QString> runSnapshot(SettingsWindow& window, const QString& folder, ManualClock& clock) {
    SettingsSnapshot* snapshot = window.snapshotPanes(folder);
    // Connected before any events run or the clock moves, so the signal cannot be missed even if
    // the snapshot fails at its first step.
    QSignalSpy finished(snapshot, &SettingsSnapshot::finished);
    // Each round handles pending events and then lets one settling delay pass. The limit of 20
    // rounds turns a snapshot that never ends into a failed test instead of a hang.
    for (int i = 0; i < 20 && finished.isEmpty(); ++i) {
        QApplication::processEvents();
        clock.advance(SettingsSnapshot::kSettleMs);
    }
    EXPECT_EQ(finished.count(), 1);
    return finished.isEmpty() ? std::optional<QString>(QStringLiteral("never finished"))
                              : finished.at(0).at(0).value<std::optional<QString>>();
}

} // namespace

TEST(SettingsWindowTest, SnapshotWritesAPictureAndAGeometryLinePerPaneAndNoSecret) {
    ManualClock clock;
    QTemporaryDir dir;
    // Neither folder exists yet, so the snapshot has to create the parent as well.
    const QString folder = dir.filePath(QStringLiteral("nested/snapshots"));
    SettingsWindow window(threePanes(), uniqueName());
    EXPECT_EQ(runSnapshot(window, folder, clock), std::nullopt);

    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, (QStringList{"settings-about.png", "settings-about.txt", "settings-general.png",
                                  "settings-general.txt", "settings-provider.png", "settings-provider.txt"}));
    // The snapshot selects the panes in turn and leaves the last one selected.
    EXPECT_EQ(window.selection(), QStringLiteral("about"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_GE(clock.scheduler().now(), std::chrono::milliseconds(1200));

    QFile line(QDir(folder).filePath(QStringLiteral("settings-general.txt")));
    ASSERT_TRUE(line.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(line.readAll());
    EXPECT_TRUE(text.startsWith(QLatin1String("window (")));
    EXPECT_TRUE(text.contains(QLatin1String(" content (0.0, 0.0, 720.0, 500.0) bitmap 720x500 closeButtonCenter (26.0, 26.0)\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QLatin1Char('\n')));
    // Together with the check above, this proves that the file holds exactly one line, closed by
    // its newline.
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1);

    const QImage picture(QDir(folder).filePath(QStringLiteral("settings-provider.png")));
    EXPECT_EQ(picture.size(), QSize(720, 500));
    for (const QString& name : files) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // This finds the secret only as readable bytes. The pixels of a PNG are compressed, so
        // what the picture shows is checked by the next test.
        EXPECT_FALSE(file.readAll().contains(kSecret.toUtf8())) << name.toStdString();
    }
    // The field the user revealed is revealed again after its picture.
    auto* field = window.window()->findChild<SettingsTextField*>();
    EXPECT_EQ(field, nullptr); // the provider pane is no longer current
}

TEST(SettingsWindowTest, TheRevealedSecretIsMaskedInThePicture) {
    ManualClock clock;
    QTemporaryDir dir;
    // With a single pane the page stays current after the snapshot, so its field still exists and
    // can be examined.
    SettingsWindow masked({pane("provider", "Provider", true)}, uniqueName());
    ASSERT_EQ(runSnapshot(masked, dir.filePath(QStringLiteral("a")), clock), std::nullopt);
    auto* field = masked.window()->findChild<SettingsTextField*>();
    ASSERT_NE(field, nullptr);
    // The masking lasts only for the picture; the field must be back in the state the user chose.
    EXPECT_TRUE(field->isRevealed());
    const QImage withMask(dir.filePath(QStringLiteral("a/settings-provider.png")));

    // The same pane with the field hidden by the user must give the same picture.
    field->setRevealed(false);
    ASSERT_EQ(runSnapshot(masked, dir.filePath(QStringLiteral("b")), clock), std::nullopt);
    const QImage hidden(dir.filePath(QStringLiteral("b/settings-provider.png")));
    // Both pictures must match pixel by pixel. A secret left readable in the first one would make
    // them differ.
    EXPECT_EQ(withMask, hidden);
}

TEST(SettingsWindowTest, SnapshotRefusesPaneIdsThatAreNoFileNamesAndWritesNothing) {
    ManualClock clock;
    QTemporaryDir dir;
    // A parent step, separators of both kinds and a bare "..": each could lead outside the chosen
    // folder when used as part of a file name.
    for (const char* id : {"../escape", "a/b", "a\\b", ".."}) {
        SCOPED_TRACE(id);
        SettingsWindow window({pane("general", "General"), pane(QString::fromLatin1(id), "Bad")}, uniqueName());
        const auto error = runSnapshot(window, dir.filePath(QStringLiteral("out")), clock);
        EXPECT_TRUE(error.has_value());
        // The valid "general" pane comes first, yet not even the folder may exist, so all ids have
        // to be checked before anything is created.
        EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("out"))).exists());
    }
}

TEST(SettingsWindowTest, SnapshotIntoAFolderThatCannotBeMadeFailsBeforeSelectingAnyPane) {
    ManualClock clock;
    QTemporaryDir dir;
    // A plain file sits where the path needs a folder, so "file/inside" cannot be created.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SettingsWindow window(threePanes(), uniqueName());
    // Neither the first nor the last pane, so any selecting done by the snapshot would show up in
    // the check below.
    window.setSelection(QStringLiteral("provider"));
    const auto error = runSnapshot(window, dir.filePath(QStringLiteral("file/inside")), clock);
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(window.selection(), QStringLiteral("provider"));

    // A window without panes is no error: the snapshot succeeds, creates the folder and leaves it
    // empty.
    SettingsWindow empty({}, uniqueName());
    EXPECT_EQ(runSnapshot(empty, dir.filePath(QStringLiteral("empty")), clock), std::nullopt);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("empty"))).exists());
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("empty"))).isEmpty());
}
