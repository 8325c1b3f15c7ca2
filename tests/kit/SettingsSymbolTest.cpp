/*
 * Checks that symbols are drawn by name and that settings placed on a widget reach its
 * descendants. Symbols are rendered into a transparent image and their painted pixels counted, so
 * a known name that draws nothing is caught. The context tests set images, chrome and insets on a
 * window or a widget inside it, then read them from further down, where the nearest value wins.
 * The last test counts the change events that such a setting sends to a child.
 */
#include "kit/settings/SettingsChrome.h"
#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsSymbol.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vontel::kit;

namespace {

QImage solid(QSize size, QColor color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// Renders a symbol widget and counts the pixels it painted.
int inkOf(SettingsSymbol& symbol) {
    // An unknown symbol has an empty size hint. At least one pixel each way keeps the image valid
    // to paint into.
    symbol.resize(symbol.sizeHint().expandedTo(QSize(1, 1)));
    QImage image(symbol.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared first, or leftover values would be
    // counted as ink.
    image.fill(Qt::transparent);
    symbol.render(&image);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qAlpha(image.pixel(x, y)) > 0;
    return ink;
}

} // namespace

TEST(SettingsSymbolTest, DrawsTheNamesThePanesUseAndNothingForAnUnknownName) {
    for (const char* name : {"info.circle", "arrow.up.right", "eye", "eye.slash", "chevron.up.chevron.down",
                             "gearshape", "sparkles", "keyboard", "globe", "text.bubble", "accessibility", "key", "cpu",
                             "questionmark.circle", "arrow.counterclockwise", "xmark", "list.bullet.rectangle", "at",
                             "doc.on.clipboard", "character.bubble", "checkmark.circle", "character.cursor.ibeam",
                             "text.badge.checkmark", "checkmark"}) {
        SCOPED_TRACE(name);
        SettingsSymbol symbol(QString::fromLatin1(name), 13, QFont::Medium, AdaptiveColor::adaptive("#000000", "#ffffff"));
        EXPECT_TRUE(SettingsSymbol::isKnown(symbol.name()));
        // Counts each pixel with any opacity, soft edges included, so more than 10 is a low bar
        // that only an empty or nearly empty drawing misses.
        EXPECT_GT(inkOf(symbol), 10);
    }
    SettingsSymbol unknown(QStringLiteral("no.such.symbol"), 13, QFont::Medium,
                           AdaptiveColor::adaptive("#000000", "#ffffff"));
    EXPECT_FALSE(SettingsSymbol::isKnown(unknown.name()));
    // An unknown name takes up no room, so it leaves no gap in a layout.
    EXPECT_TRUE(unknown.sizeHint().isEmpty());
}

TEST(SettingsSymbolTest, AnOverrideOnAnAncestorReplacesThatNameOnlyAndShowsAtItsOwnSize) {
    QWidget window;
    QWidget middle(&window);
    SettingsSymbol info(QStringLiteral("info.circle"), 12, QFont::Normal, AdaptiveColor::adaptive("#000000", "#ffffff"),
                        &middle);
    SettingsSymbol eye(QStringLiteral("eye"), 12, QFont::Normal, AdaptiveColor::adaptive("#000000", "#ffffff"), &middle);
    // Read before any override is set, as the size to which both symbols are compared later.
    const QSize builtIn = info.sizeHint();

    SettingsContext::setSymbolImages(&window, {{QStringLiteral("info.circle"), solid({30, 20}, Qt::red)}});
    EXPECT_EQ(info.sizeHint(), QSize(30, 20));
    // The eye is asked for at the same size as the info symbol and has the same built-in size
    // hint, so one stored value serves both.
    EXPECT_EQ(eye.sizeHint(), builtIn);

    // A nearer ancestor's dictionary wins, whole.
    SettingsContext::setSymbolImages(&middle, {});
    // An empty dictionary still counts as a value. The search stops at the middle widget and never
    // reaches the window's picture, so the size goes from 30 by 20 back to the built-in one.
    EXPECT_EQ(info.sizeHint(), builtIn);
}

TEST(SettingsContextTest, ViewsOutsideAnyWindowReadTheDefaultsAndNearerValuesWin) {
    QWidget window;
    QWidget page(&window);
    QWidget row(&page);
    // Nothing has been set on any of the three widgets yet, so the search up the parents ends at
    // the standard chrome.
    EXPECT_EQ(SettingsContext::chrome(&row).closeButtonCenter, QPointF(26, 26));
    EXPECT_EQ(SettingsChrome::standard(), SettingsChrome{});
    EXPECT_EQ(SettingsChrome::kIconColumnCenterX, 26);
    EXPECT_EQ(SettingsContext::topInset(&row), 0);

    SettingsContext::setChrome(&window, {QPointF(20, 18)});
    SettingsContext::setTopInset(&window, 40);
    SettingsContext::setTopInset(&page, 52);
    EXPECT_EQ(SettingsContext::chrome(&row).closeButtonCenter, QPointF(20, 18));
    // The row has no inset of its own. Its parent's 52 is found before the window's 40.
    EXPECT_EQ(SettingsContext::topInset(&row), 52);
    // A value set on a child does not travel upwards.
    EXPECT_EQ(SettingsContext::topInset(&window), 40);
}

namespace {

// Counts the context's change events as they arrive and passes each event on, so the widget
// otherwise behaves like a plain QWidget.
class CountingWidget : public QWidget {
public:
    using QWidget::QWidget;
    int changes = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == SettingsContext::changeEvent())
            ++changes;
        return QWidget::event(event);
    }
};

} // namespace

TEST(SettingsContextTest, TellsDescendantsOfAChangeButNotOfTheSameValueAgain) {
    QWidget window;
    CountingWidget child(&window);
    SettingsContext::setTopInset(&window, 12);
    SettingsContext::setTopInset(&window, 12);
    // No events are processed between the setters and this check, so the event has to be delivered
    // directly, not posted. The second setter repeats 12 and sends nothing.
    EXPECT_EQ(child.changes, 1);
}
