// The panel from the keyboard alone on the real X display with a window manager: keys pressed
// through XTest reach the panel the window manager gave the focus to, Tab and Shift+Tab walk its
// controls with the focus ring following, and Space and Return press them.
#include "PopupViewFixture.h"

#include "kit/style/FocusRingOverlay.h"
#include "panel/content/SubmitButton.h"
#include "widgets/editor/QuickTranslationTextEditor.h"
#include "widgets/picker/GlassProviderPicker.h"
#include "widgets/selector/GlassModeSelector.h"
#include "widgets/theme/GhostButton.h"

#include "XTestKeyboard.h"

#include <QLineEdit>
#include <QTest>

using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;

namespace {

constexpr xcb_keysym_t kTab = 0xff09;
constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kSpace = 0x0020;
constexpr int kWaitMs = 10000;

class PopupKeyboardX11Test : public PopupViewFixture {
protected:
    void TearDown() override {
        window.reset();
        PopupViewFixture::TearDown();
    }

    // Waits until the keyboard is in `widget`, as the X server and Qt see it.
    static bool waitForFocus(const QWidget* widget) {
        return QTest::qWaitFor([widget] { return QApplication::focusWidget() == widget; }, kWaitMs);
    }
    static QString focusedName() {
        QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName() : QStringLiteral("nothing");
    }

    XTestKeyboard keyboard;
    panel::PopupView* content = nullptr;
    std::unique_ptr<panel::PopupWindow> window;
};

} // namespace

TEST_F(PopupKeyboardX11Test, TabShiftTabSpaceAndReturnWorkThePanel) {
    ASSERT_TRUE(keyboard.isValid());
    configure(Kind::gemini);
    model().activate(Mode::grammar, QStringLiteral("Their going home."), true);
    window = makePopupWindow(440, content);
    window->show(std::nullopt);
    ASSERT_TRUE(content);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window->panel() && window->panel()->isActiveWindow(); }, kWaitMs));
    ASSERT_TRUE(waitForFocus(content->editor())) << focusedName().toStdString();
    kit::FocusRingOverlay* ring = content->focusRing();
    EXPECT_EQ(ring->target(), nullptr);

    keyboard.tapKeysym({}, kTab);
    ASSERT_TRUE(waitForFocus(content->selector())) << focusedName().toStdString();
    EXPECT_EQ(ring->target(), content->selector());
    EXPECT_TRUE(ring->isVisible());
    keyboard.tapKeysym({}, kSpace);
    ASSERT_TRUE(QTest::qWaitFor([this] { return model().mode() == Mode::translation; }, kWaitMs));
    keyboard.tapKeysym({}, kReturn);
    ASSERT_TRUE(QTest::qWaitFor([this] { return model().mode() == Mode::grammar; }, kWaitMs));

    keyboard.tapKeysym({}, kTab);
    ASSERT_TRUE(waitForFocus(content->picker())) << focusedName().toStdString();
    keyboard.tapKeysym({}, kTab);
    ASSERT_TRUE(waitForFocus(content->submitButton())) << focusedName().toStdString();
    EXPECT_EQ(ring->target(), content->submitButton());
    keyboard.tapKeysym({}, kReturn);
    ASSERT_TRUE(QTest::qWaitFor([this] { return provider(Kind::gemini).grammarCalls.size() == 1; }, kWaitMs));
    EXPECT_EQ(provider(Kind::gemini).grammarCalls[0].request.originalText, "Their going home.");
    // The button waits for the answer; the keyboard is back in the text.
    ASSERT_TRUE(waitForFocus(content->editor())) << focusedName().toStdString();

    answerGrammar(corrected(QStringLiteral("They're going home."), QStringLiteral("Their"), QStringLiteral("They're")));
    // Back over the header: Shift+Tab from the editor is the width button, then the pin.
    keyboard.tapKeysym({XTestKeyboard::kShiftL}, kTab);
    ASSERT_TRUE(waitForFocus(content->widthButton())) << focusedName().toStdString();
    keyboard.tapKeysym({XTestKeyboard::kShiftL}, kTab);
    ASSERT_TRUE(waitForFocus(content->pinButton())) << focusedName().toStdString();
    keyboard.tapKeysym({}, kSpace);
    ASSERT_TRUE(QTest::qWaitFor([this] { return state().isPinned(); }, kWaitMs));
    EXPECT_EQ(ring->target(), content->pinButton());

    // Shift+Tab from the top wraps round to the follow-up field under the result.
    keyboard.tapKeysym({XTestKeyboard::kShiftL}, kTab);
    ASSERT_TRUE(waitForFocus(content->followUpField())) << focusedName().toStdString();
    EXPECT_EQ(ring->target(), content->followUpField());
    // Typed text goes into it and Return sends it.
    keyboard.tapKeysym({}, 0x0061); // a
    ASSERT_TRUE(QTest::qWaitFor([this] { return content->followUpField()->text() == "a"; }, kWaitMs));
    keyboard.tapKeysym({}, kReturn);
    ASSERT_TRUE(QTest::qWaitFor([this] { return state().isLoading(); }, kWaitMs));
    ASSERT_TRUE(waitForFocus(content->editor())) << focusedName().toStdString();
}
