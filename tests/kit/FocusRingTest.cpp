/*
 * Puts a control into a window together with a line edit, moves the focus between the two, and
 * looks for the ring's colour in a grab of the control. The controls come from a table of
 * factories, so each pass builds fresh widgets under its own window, in the appearance set
 * beforehand. The steps within a pass depend on their order, because what the ring shows can hang
 * on how the focus moved before.
 */
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsLinkRow.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SettingsToggle.h"
#include "kit/style/FocusRing.h"

#include "ProgramAppearance.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::kit;

namespace {

struct Control {
    const char* name;
    // Makes a new control as a child of the given window, which then owns it.
    std::function<QWidget*(QWidget* parent)> make;
    bool ringOnClick; // a text field shows it whatever brought the focus
};

// Allows a difference of 8 per channel, so slight blending at the edge still counts as the ring;
// alpha is not compared.
bool isRing(QRgb pixel) {
    const QColor ring = FocusRing::color();
    const QColor c = QColor::fromRgba(pixel);
    return std::abs(c.red() - ring.red()) <= 8 && std::abs(c.green() - ring.green()) <= 8 &&
           std::abs(c.blue() - ring.blue()) <= 8;
}

// The middle of the control's top edge, where the ring runs.
bool showsRing(QWidget* control) {
    const QImage image = control->grab().toImage();
    // The two topmost rows must both match, so one row of a similar colour does not pass for the
    // ring.
    return isRing(image.pixel(image.width() / 2, 0)) && isRing(image.pixel(image.width() / 2, 1));
}

const std::vector<Control>& controls() {
    static const std::vector<Control> list = {
        {"secondary button",
         [](QWidget* p) { return new SettingsButton("Check", std::nullopt, SettingsButtonProminence::secondary, false, p); },
         false},
        {"primary button",
         [](QWidget* p) { return new SettingsButton("Validate & Save", std::nullopt, SettingsButtonProminence::primary, false, p); },
         false},
        {"icon button", [](QWidget* p) { return new SettingsIconButton("xmark", "Clear", 24, 6, p); }, false},
        {"menu button",
         [](QWidget* p) {
             return new SettingsMenuButton(QStringLiteral("Google Gemini"), {QStringLiteral("Google Gemini")}, {},
                                           [](const QVariant& v) { return v.toString(); }, p);
         },
         false},
        {"sidebar row",
         [](QWidget* p) {
             return new SettingsSidebarRow(SettingsPane("general", "General", QStringLiteral("gearshape"), {}), p);
         },
         false},
        {"plate",
         [](QWidget* p) {
             auto* plate = new SettingsPlate(p);
             plate->setFixedWidth(150);
             // Strong focus includes focus by Tab, which the keyboard step of the test relies on.
             plate->setFocusPolicy(Qt::StrongFocus);
             return plate;
         },
         false},
        {"switch", [](QWidget* p) { return new SettingsSwitch(p); }, false},
        {"link row",
         [](QWidget* p) { return new SettingsLinkRow("Website", std::nullopt, QUrl("https://example.com"), p); },
         false},
        {"text field",
         [](QWidget* p) {
             auto* field = new SettingsTextField(QStringLiteral("Model"));
             // The constructor is called without a parent, so the field is handed to the window
             // here and is destroyed with it.
             field->setParent(p);
             field->setFixedWidth(200);
             return field;
         },
         true},
    };
    return list;
}

} // namespace

TEST(FocusRingTest, EveryControlShowsTheRingWhenTheKeyboardBringsTheFocusInBothAppearances) {
    test::ProgramAppearance look;
    for (platform::Appearance appearance : {platform::Appearance::light, platform::Appearance::dark}) {
        look.set(appearance);
        for (const Control& c : controls()) {
            SCOPED_TRACE(std::string(c.name) + (appearance == platform::Appearance::dark ? " dark" : " light"));
            QWidget window;
            auto* layout = new QVBoxLayout(&window);
            auto* before = new QLineEdit(&window);
            layout->addWidget(before);
            QWidget* control = c.make(&window);
            layout->addWidget(control);
            window.show();
            QApplication::setActiveWindow(&window);
            // Starts from a known place, with the focus on the line edit and not on the control.
            before->setFocus(Qt::MouseFocusReason);
            EXPECT_FALSE(showsRing(control)) << "without the focus";

            // The control was made straight after the line edit, so it comes next in the tab
            // order.
            QTest::keyClick(before, Qt::Key_Tab);
            ASSERT_TRUE(control->hasFocus());
            // A text field's outline eases in.
            QTest::qWait(200);
            EXPECT_TRUE(showsRing(control)) << "focus by Tab";

            // hasFocus() follows a focus proxy, so the widget that really holds the focus may be a
            // child of the control; the key has to go to that one.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            ASSERT_TRUE(before->hasFocus());
            QTest::qWait(200);
            EXPECT_FALSE(showsRing(control)) << "after Shift+Tab away";

            // No mouse event is sent: the reason alone stands for the click.
            control->setFocus(Qt::MouseFocusReason);
            QTest::qWait(200);
            EXPECT_EQ(showsRing(control), c.ringOnClick) << "focus by a click";

            // Coming back with the window, the focus shows what the keyboard last showed there.
            before->setFocus(Qt::TabFocusReason);
            // The window's reason names neither keyboard nor mouse, so the Tab reason just given
            // to the line edit must first replace the click of the previous step.
            control->setFocus(Qt::ActiveWindowFocusReason);
            QTest::qWait(200);
            EXPECT_TRUE(showsRing(control)) << "focus back with the window";
        }
    }
}
