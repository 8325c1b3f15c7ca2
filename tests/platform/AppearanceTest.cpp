/*
 * Drives the process-wide AppearanceValue through application palettes, forced values and a
 * palette source, then reads back the current appearance, the installed palette or the changed
 * signal. A window darker than its text counts as dark, unless a forced value overrides it. The
 * value and the palette both outlive a test, so the fixtures undo whatever was set before the next
 * test runs.
 */
#include "platform/Appearance.h"

#include <QApplication>
#include <QPalette>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vontel::platform;

namespace {

QPalette paletteWith(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

class AppearanceTest : public ::testing::Test {
protected:
    void TearDown() override {
        AppearanceValue::shared().setForced(std::nullopt);
        QApplication::setPalette(m_original);
    }
    // Taken as the fixture is constructed, before the test body can replace the palette.
    QPalette m_original = QApplication::palette();
};

} // namespace

TEST_F(AppearanceTest, FollowsTheApplicationPaletteAndAnnouncesEveryChange) {
    auto& value = AppearanceValue::shared();
    QSignalSpy spy(&value, &AppearanceValue::changed);

    QApplication::setPalette(paletteWith(Qt::black, Qt::white));
    EXPECT_EQ(AppearanceValue::current(), Appearance::dark);
    QApplication::setPalette(paletteWith(Qt::white, Qt::black));
    EXPECT_EQ(AppearanceValue::current(), Appearance::light);

    // Stops the test here on a wrong count, since at(1) below would index out of range with fewer
    // than two signals.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<Appearance>(), Appearance::dark);
    EXPECT_EQ(spy.at(1).at(0).value<Appearance>(), Appearance::light);
}

TEST_F(AppearanceTest, AForcedAppearanceWinsOverThePaletteUntilCleared) {
    auto& value = AppearanceValue::shared();
    QApplication::setPalette(paletteWith(Qt::white, Qt::black));
    value.setForced(Appearance::dark);
    // Light like the white before it but a different palette, so the forced dark has to withstand
    // a real palette change.
    QApplication::setPalette(paletteWith(QColor(250, 250, 250), Qt::black));
    EXPECT_EQ(AppearanceValue::current(), Appearance::dark);

    value.setForced(std::nullopt);
    EXPECT_EQ(AppearanceValue::current(), Appearance::light);
}

namespace {

// A palette that names its appearance in its window colour.
QPalette sourcePalette(Appearance appearance) {
    // Neither window colour is one the tests set themselves: reading back (1, 2, 3) rather than
    // black or (20, 20, 20) shows that the source's palette is installed.
    return appearance == Appearance::dark ? paletteWith(QColor(1, 2, 3), QColor(250, 250, 250))
                                          : paletteWith(QColor(251, 252, 253), QColor(5, 5, 5));
}

class AppearancePaletteTest : public AppearanceTest {
protected:
    void TearDown() override {
        // The source goes first: while it is set, the original palette restored by the base
        // TearDown would be replaced by the source's.
        AppearanceValue::shared().setPaletteSource({});
        AppearanceTest::TearDown();
    }
};

} // namespace

TEST_F(AppearancePaletteTest, TheSourcesPaletteIsInstalledBeforeAChangeIsAnnounced) {
    auto& value = AppearanceValue::shared();
    value.setForced(Appearance::light);
    value.setPaletteSource(&sourcePalette);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(251, 252, 253));

    QList<QColor> seen;
    // The slot runs inside the emission, so a palette installed only after the signal would show
    // up here as the previous colour.
    const QMetaObject::Connection connection = QObject::connect(
        &value, &AppearanceValue::changed, [&] { seen << QApplication::palette().color(QPalette::Window); });
    value.setForced(Appearance::dark);
    value.setForced(Appearance::light);
    // The lambda holds a reference to the local list, while the shared value lives on and may
    // signal again during TearDown.
    QObject::disconnect(connection);
    EXPECT_EQ(seen, (QList<QColor>{QColor(1, 2, 3), QColor(251, 252, 253)}));
}

TEST_F(AppearancePaletteTest, APaletteFromThePlatformStillDecidesTheAppearanceAndIsReplacedByTheSources) {
    auto& value = AppearanceValue::shared();
    QApplication::setPalette(paletteWith(Qt::white, Qt::black));
    value.setPaletteSource(&sourcePalette);
    ASSERT_EQ(AppearanceValue::current(), Appearance::light);

    // Installing our own palettes never reads back as the platform's choice.
    QApplication::setPalette(paletteWith(QColor(20, 20, 20), Qt::white));
    // The window of 20 under white text is judged dark first; only then does the source's dark
    // palette take its place.
    EXPECT_EQ(AppearanceValue::current(), Appearance::dark);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(1, 2, 3));
    QApplication::setPalette(paletteWith(QColor(240, 240, 240), Qt::black));
    EXPECT_EQ(AppearanceValue::current(), Appearance::light);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(251, 252, 253));
    // The same appearance again: still ours on screen.
    QApplication::setPalette(paletteWith(QColor(230, 230, 230), Qt::black));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(251, 252, 253));
}
