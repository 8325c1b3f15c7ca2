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

    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<Appearance>(), Appearance::dark);
    EXPECT_EQ(spy.at(1).at(0).value<Appearance>(), Appearance::light);
}

TEST_F(AppearanceTest, AForcedAppearanceWinsOverThePaletteUntilCleared) {
    auto& value = AppearanceValue::shared();
    QApplication::setPalette(paletteWith(Qt::white, Qt::black));
    value.setForced(Appearance::dark);
    QApplication::setPalette(paletteWith(QColor(250, 250, 250), Qt::black));
    EXPECT_EQ(AppearanceValue::current(), Appearance::dark);

    value.setForced(std::nullopt);
    EXPECT_EQ(AppearanceValue::current(), Appearance::light);
}
