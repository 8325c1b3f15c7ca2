/*
 * Checks the about page through the widgets it builds: it composes version strings, then creates
 * the view with and without its optional parts and searches its children for the groups, rows and
 * buttons that should exist. Clicks are sent to the child buttons, and counters captured by the
 * callbacks show that they arrive.
 */
#include "kit/settings/SettingsAboutView.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsLinkRow.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsValue.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

using namespace vontel::kit;

TEST(SettingsAboutViewTest, ComposesTheVersionFromItsShortFormAndBuild) {
    struct Case {
        const char* shortVersion;
        std::optional<QString> build;
        const char* text;
    };
    // The build is added in brackets unless it is missing, null or the same as the short version,
    // so 1.4.2 with build 1.4.2 is not shown twice. An empty short version is not special: the
    // space before the bracket stays, giving " (87)".
    for (const Case& c : {Case{"1.4.2", QStringLiteral("87"), "1.4.2 (87)"}, Case{"1.4.2", QStringLiteral("1.4.2"), "1.4.2"},
                          Case{"1.4.2", QString(), "1.4.2"}, Case{"1.4.2", std::nullopt, "1.4.2"},
                          Case{"", QStringLiteral("87"), " (87)"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SettingsAboutView::composeVersion(QString::fromLatin1(c.shortVersion), c.build),
                  QString::fromLatin1(c.text));
    }
}

TEST(SettingsAboutViewTest, ShowsTheNameTheVersionTheActionAndTheLinkGroups) {
    // Declared before the view, whose callbacks hold references to both counters, so they outlive
    // it.
    int runs = 0;
    int taps = 0;
    QImage icon(64, 64, QImage::Format_ARGB32);
    // A new QImage has undefined pixels. Filling it makes the whole icon transparent, which the
    // corner click below relies on.
    icon.fill(Qt::transparent);
    SettingsAboutView about(
        QStringLiteral("Vontel"), icon, QStringLiteral("0.1.0 (42)"), QStringLiteral("Version"),
        SettingsAboutView::Action{QStringLiteral("Check for Updates"), false, [&] { ++runs; }}, QStringLiteral("Updates"),
        QStringLiteral("Up to date"),
        {{QStringLiteral("Website"), QUrl(QStringLiteral("https://vontel.app")), std::nullopt}},
        {{QStringLiteral("Other"), QUrl(QStringLiteral("https://example.com")), std::nullopt}}, QStringLiteral("More"),
        [&] { ++taps; });
    about.resize(600, 700);
    about.show();

    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Vontel")));
    EXPECT_TRUE(texts.contains(QStringLiteral("More")));
    EXPECT_EQ(about.findChildren<SettingsValue*>().at(0)->fullText(), QStringLiteral("0.1.0 (42)"));
    // The version group and one for each of the two link lists. The action adds no group of its
    // own.
    EXPECT_EQ(about.findChildren<SettingsGroup*>().size(), 3);
    EXPECT_EQ(about.findChildren<SettingsLinkRow*>().size(), 2);

    auto* button = about.findChild<SettingsButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->prominence(), SettingsButtonProminence::primary);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    // A tap on the icon square's transparent corner counts.
    QWidget* square = nullptr;
    // The icon's button is found by its size, so another button of kIconSide by kIconSide would
    // make this search ambiguous.
    for (QAbstractButton* b : about.findChildren<QAbstractButton*>()) {
        if (b->size() == QSize(SettingsAboutView::kIconSide, SettingsAboutView::kIconSide))
            square = b;
    }
    ASSERT_NE(square, nullptr);
    QTest::mouseClick(square, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(taps, 1);
}

TEST(SettingsAboutViewTest, WithoutAnActionOrLinksOnlyTheVersionGroupRemains) {
    SettingsAboutView about(QStringLiteral("Vontel"), std::nullopt, std::nullopt, QStringLiteral("Version"), std::nullopt,
                            QStringLiteral("Updates"), QStringLiteral("never shown"), {}, {}, QStringLiteral("More"));
    // Empty link lists must leave no empty group behind, and without an action the status text
    // given above gets no row.
    EXPECT_EQ(about.findChildren<SettingsGroup*>().size(), 1);
    EXPECT_EQ(about.findChildren<SettingsRow*>().size(), 1);
    EXPECT_EQ(about.findChild<SettingsButton*>(), nullptr);
    // With no version passed in, the view falls back to the bundle's.
    EXPECT_EQ(about.version(), SettingsAboutView::bundleVersion());
}
