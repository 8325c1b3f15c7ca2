/*
 * Tests a provider picker that shows the selected name and opens a menu of the configured
 * providers. update() supplies the list, the selection and whether the picker is enabled; a click
 * or showMenu() builds the menu from them, and triggering an action changes the selection and
 * emits selected. The label follows the selection even when that provider is not in the list. The
 * fixture starts with three providers and DeepSeek selected, and closes an open menu after each
 * test.
 */
#include "widgets/picker/GlassProviderPicker.h"

#include "core/Localization.h"

#include "QtPrinters.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::widgets;
using Kind = providers::LLMProviderKind;

namespace {

class GlassProviderPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_picker.update({Kind::gemini, Kind::deepseek, Kind::custom}, Kind::deepseek, true);
        // Fits the widget to its content, so that the clicks at (20, 12) land inside it, at half
        // of its 24-point height.
        m_picker.resize(m_picker.sizeHint());
        m_picker.show();
        // If the window is not exposed, this fatal failure keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_picker));
    }
    void TearDown() override {
        // Some tests open no menu, and then the pointer is null.
        if (m_picker.menu())
            m_picker.menu()->close();
    }
    void hover(bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), m_picker.mapToGlobal(QPointF(5, 5)));
            QApplication::sendEvent(&m_picker, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&m_picker, &leave);
        }
    }
    // Dereferences the menu without a check, so callers assert first that it exists.
    QStringList menuItems() const {
        QStringList items;
        // Folds the checked state into the text, as in "✓ DeepSeek", so one list comparison covers
        // names, order and check mark.
        for (QAction* action : m_picker.menu()->actions())
            items << (action->isChecked() ? QStringLiteral("✓ ") : QString()) + action->text();
        return items;
    }

    GlassProviderPicker m_picker;
};

} // namespace

TEST_F(GlassProviderPickerTest, ShowsTheSelectionAndSizesToItsName) {
    EXPECT_EQ(m_picker.labelText(), QStringLiteral("DeepSeek"));
    const QSize shortName = m_picker.sizeHint();
    // An empty list still shows the selected name. Only the selection matters to the label and the
    // width.
    m_picker.update({}, Kind::gemini, true);
    EXPECT_EQ(m_picker.labelText(), QStringLiteral("Google Gemini"));
    const QSize longName = m_picker.sizeHint();
    m_picker.update({}, Kind::custom, true);
    EXPECT_EQ(m_picker.labelText(), L(QStringLiteral("provider.custom")));
    const QSize longest = m_picker.sizeHint();
    for (QSize size : {shortName, longName, longest}) {
        EXPECT_EQ(size.height(), 24);
        EXPECT_GE(size.width(), GlassProviderPicker::kMinimumWidth);
    }
    EXPECT_LT(shortName.width(), longName.width()) << "a long name widens it, never squeezed";
    // This order rests on the text that L() gives for provider.custom, which has to be wider than
    // "Google Gemini".
    EXPECT_LT(longName.width(), longest.width());
}

TEST_F(GlassProviderPickerTest, AClickListsTheProvidersInOrderWithTheCurrentOneChecked) {
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(20, 12));
    ASSERT_NE(m_picker.menu(), nullptr);
    // The click returns while the menu is open, so the menu must be shown without blocking the
    // caller.
    EXPECT_TRUE(m_picker.menu()->isVisible());
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("Google Gemini"), QStringLiteral("✓ DeepSeek"),
                                        L(QStringLiteral("provider.custom"))}));
}

TEST_F(GlassProviderPickerTest, ChoosingReportsTheKindEvenWhenAlreadySelected) {
    QSignalSpy chosen(&m_picker, &GlassProviderPicker::selected);
    // The first pass changes the selection from DeepSeek to custom. The second picks custom again
    // and must still be reported.
    for (Kind kind : {Kind::custom, Kind::custom}) {
        m_picker.showMenu();
        ASSERT_NE(m_picker.menu(), nullptr);
        const QList<QAction*> actions = m_picker.menu()->actions();
        // Actions follow the order given to update(), so index 2 is the custom provider from
        // SetUp.
        actions[2]->trigger();
        EXPECT_EQ(m_picker.selection(), kind);
    }
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).first().value<Kind>(), Kind::custom);
    EXPECT_EQ(m_picker.labelText(), L(QStringLiteral("provider.custom")));
}

TEST_F(GlassProviderPickerTest, ASelectionOutsideTheListChecksNothing) {
    // mimo is left out of the list on purpose: the menu has nothing to check, yet the label still
    // names it.
    m_picker.update({Kind::gemini, Kind::deepseek}, Kind::mimo, true);
    m_picker.showMenu();
    ASSERT_NE(m_picker.menu(), nullptr);
    EXPECT_EQ(menuItems(), (QStringList{QStringLiteral("Google Gemini"), QStringLiteral("DeepSeek")}));
    EXPECT_EQ(m_picker.labelText(), QStringLiteral("Xiaomi MiMo"));
}

TEST_F(GlassProviderPickerTest, EmptyOrDisabledOpensNoMenuAndDisabledIgnoresHover) {
    m_picker.update({}, Kind::gemini, true);
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(20, 12));
    EXPECT_EQ(m_picker.menu(), nullptr) << "nothing configured: the name shows, the click opens nothing";

    m_picker.update({Kind::gemini}, Kind::gemini, false);
    QTest::mouseClick(&m_picker, Qt::LeftButton, {}, QPoint(20, 12));
    // Calling showMenu() directly must be refused as well, not only the click.
    m_picker.showMenu();
    EXPECT_EQ(m_picker.menu(), nullptr);
    hover(true);
    EXPECT_FALSE(m_picker.isHovered());
    EXPECT_EQ(m_picker.cursor().shape(), Qt::ArrowCursor);

    // Enabling restores the cursor by itself, but hover needs a fresh enter event because the
    // earlier one was ignored.
    m_picker.update({Kind::gemini}, Kind::gemini, true);
    EXPECT_EQ(m_picker.cursor().shape(), Qt::PointingHandCursor);
    hover(true);
    EXPECT_TRUE(m_picker.isHovered());
    m_picker.showMenu();
    EXPECT_FALSE(m_picker.isHovered()) << "opening the menu clears the tint under the pointer";
}

TEST_F(GlassProviderPickerTest, TellsAccessibilityItsNameAndValue) {
    // Qt owns the returned interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&m_picker);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::ButtonMenu);
    // The expected name is a literal and not an L() lookup, so this check needs English to be the
    // active language.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("AI Service"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("DeepSeek"));
}
