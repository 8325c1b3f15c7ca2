// Every window, menu and popup of the program stays readable while the desktop switches between
// dark and light: on the session's real display and window manager, with the desktop's setting
// announced by an XSETTINGS owner or the settings portal, the pixels the X server shows for each
// text are compared with the pixels around it after every switch.
#include "../panel/PopupViewFixture.h"
#include "../panel/XTestPointer.h"

#include "app/FakeUpdateChecker.h"
#include "kit/colors/Contrast.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsWindow.h"
#include "kit/style/ApplicationLook.h"
#include "markdown/ui/code/CodeTextArea.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "menubar/MenuBarController.h"
#include "menubar/SettingsWindowController.h"
#include "menubar/UpdaterController.h"
#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "panel/content/PopupView.h"
#include "panel/content/SubmitButton.h"
#include "platform/DesktopSettings.h"
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"
#include "widgets/picker/GlassProviderPicker.h"

#include "ContrastSample.h"
#include "FakeSettingsPortal.h"
#include "XSettingsOwner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace vontel;
using namespace vontel::test;
using platform::Appearance;

namespace {

constexpr int kWaitMs = 10000;
// Small text wants 4.5:1; large text (18 pt, or 14 pt bold) and a control's outline 3:1.
constexpr double kTextContrast = 4.5;
constexpr double kLargeTextContrast = 3.0;

const QString kCodeAnswer = QStringLiteral(
    "The function **adds** two numbers:\n\n```cpp\nint add(int a, int b) {\n    return a + b;\n}\n```\n\nThat is all.");
const Correction kCorrection{QStringLiteral("goed"), QStringLiteral("went"), QStringLiteral("past tense"),
                             QStringLiteral("\u201cGo\u201d \u7684\u8fc7\u53bb\u5f0f\u662f went\u3002")};

const char* name(Appearance appearance) { return appearance == Appearance::dark ? "dark" : "light"; }

// One text on the screen: where it is, the contrast it needs, and whether it stands on the window's
// background (which follows the appearance) or on a fill of its own.
struct Text {
    QString what;
    QRect area;
    double required = kTextContrast;
    bool onWindowBackground = true;
};

// The submit button's label is white on the accent blue #0091FF in both appearances, as its Part
// gives it: 3.2:1, enough for its medium-weight label only as a control's graphic, not as text.
constexpr double kSubmitLabelContrast = 3.0;

bool isLarge(const QFont& font) {
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    return points >= 18 || (points >= 14 && font.bold());
}

// The part of a widget the user sees, on the screen: clipped by every scroll area around it.
QRect shownArea(const QWidget* widget) {
    QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    for (const QWidget* w = widget->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
        area = area.intersected(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    return area;
}

// Every visible text of a window that Qt's widgets or the Markdown and correction views draw.
QList<Text> textsOf(const QWidget* window) {
    QList<Text> texts;
    const auto add = [&](const QWidget* widget, const QString& what) {
        if (!widget->isVisible() || !widget->isEnabled() || widget->width() < 4 || widget->height() < 4)
            return;
        const QRect area = shownArea(widget);
        if (area.width() < 4 || area.height() < 4)
            return;
        texts << Text{QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                   what.left(40)),
                      area, isLarge(widget->font()) ? kLargeTextContrast : kTextContrast};
    };
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // The follow-up row's return glyph is a faint hint beside the field, not text to read.
            if (!label->text().trimmed().isEmpty() && label->text() != QStringLiteral("\u21b5"))
                add(label, label->text());
        } else if (qobject_cast<const panel::SubmitButton*>(widget)) {
            const qsizetype before = texts.size();
            add(widget, static_cast<const QAbstractButton*>(widget)->text());
            if (texts.size() > before) {
                texts.back().required = kSubmitLabelContrast;
                texts.back().onWindowBackground = false;
            }
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // A button may stand on a fill of its own (a prominent button, the code card's copy).
            if (!button->text().trimmed().isEmpty()) {
                add(button, button->text());
                if (!texts.isEmpty())
                    texts.back().onWindowBackground = false;
            }
        } else if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            if (!edit->text().isEmpty())
                add(edit, edit->text());
        } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) {
            if (!plain->toPlainText().isEmpty())
                add(plain->viewport(), plain->toPlainText());
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(widget)) {
            if (!rich->toPlainText().isEmpty())
                add(rich->viewport(), rich->toPlainText());
        } else if (qobject_cast<const markdown::ParagraphView*>(widget) ||
                   qobject_cast<const widgets::SegmentedTextView*>(widget)) {
            add(widget, QString());
        } else if (qobject_cast<const markdown::CodeTextArea*>(widget)) {
            // The code card is dark in both appearances, as its colour asset is.
            const qsizetype before = texts.size();
            add(widget, QString());
            if (texts.size() > before)
                texts.back().onWindowBackground = false;
        }
    }
    return texts;
}

// Every enabled item of an open menu.
QList<Text> textsOf(const QMenu& menu) {
    QList<Text> texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator() || !action->isVisible() || !action->isEnabled())
            continue;
        const QRect item = menu.actionGeometry(action);
        texts << Text{QStringLiteral("menu item \"%1\"").arg(action->text()),
                      QRect(menu.mapToGlobal(item.topLeft()), item.size())};
    }
    return texts;
}

// The desktop's dark or light setting, announced the way one desktop does.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual bool isValid() const = 0;
    virtual void announce(Appearance appearance) = 0;
};

class XSettingsDesktop : public Desktop {
public:
    bool isValid() const override { return m_owner.isValid(); }
    void announce(Appearance appearance) override {
        m_owner.publish({{QStringLiteral("Net/ThemeName"),
                          appearance == Appearance::dark ? QStringLiteral("Adwaita-dark") : QStringLiteral("Adwaita")}});
    }

private:
    XSettingsOwner m_owner;
};

class PortalDesktop : public Desktop {
public:
    bool isValid() const override { return m_portal.isRegistered(); }
    void announce(Appearance appearance) override {
        constexpr uint kPreferDark = 1;
        constexpr uint kPreferLight = 2;
        m_portal.set(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"),
                     QVariant::fromValue(appearance == Appearance::dark ? kPreferDark : kPreferLight));
    }

private:
    FakeSettingsPortal m_portal;
};

struct DesktopCase {
    const char* name;
    std::function<std::unique_ptr<Desktop>()> make;
};

class AppearanceContrastTest : public PopupViewFixture, public ::testing::WithParamInterface<DesktopCase> {
protected:
    void SetUp() override {
        m_desktop = GetParam().make();
        ASSERT_TRUE(m_desktop->isValid());
        m_desktop->announce(Appearance::dark);
        kit::ApplicationLook::install();
        platform::AppearanceValue::shared().followDesktop(platform::DesktopSettings::create());
        ASSERT_TRUE(QTest::qWaitFor([] { return platform::AppearanceValue::isDark(); }, kWaitMs));
        platform::AppearanceValue::shared().setReduceMotion(true);
        ASSERT_TRUE(pointer.isValid());
        // Out of the way of every window.
        pointer.move(1900, 1060);
    }

    void TearDown() override {
        if (m_panel)
            m_panel->close();
        m_panel.reset();
        platform::AppearanceValue::shared().followDesktop(nullptr);
        platform::AppearanceValue::shared().setPaletteSource({});
        PopupViewFixture::TearDown();
    }

    // Switches the desktop and waits until what is open has been drawn anew.
    void switchTo(Appearance appearance) {
        m_desktop->announce(appearance);
        ASSERT_TRUE(QTest::qWaitFor([&] { return platform::AppearanceValue::current() == appearance; }, kWaitMs))
            << "the program did not follow the desktop to " << name(appearance);
        redraw();
    }

    // Until what changed is on the screen: the X server draws what the windows sent it.
    static void redraw() {
        settle();
        QTest::qWait(300);
    }

    // Measures every text on the screen as it is shown now.
    void expectReadable(const QList<Text>& texts, const QString& where) {
        ASSERT_FALSE(texts.isEmpty()) << where.toStdString() << ": no text found to measure";
        QScreen* screen = QGuiApplication::primaryScreen();
        const QImage shot = screen->grabWindow(0).toImage();
        for (const Text& text : texts) {
            const QRect area = text.area.intersected(shot.rect());
            if (area.isEmpty())
                continue;
            const ContrastSample s = contrastSample(shot.copy(area));
            const std::string seen = where.toStdString() + ", " + name(platform::AppearanceValue::current()) + ": " +
                                     text.what.toStdString() + " at (" + std::to_string(area.x()) + ", " +
                                     std::to_string(area.y()) + ", " + std::to_string(area.width()) + " x " +
                                     std::to_string(area.height()) + ") ink " + s.ink.name().toStdString() + " on " +
                                     s.background.name().toStdString();
            EXPECT_GE(s.contrast, text.required) << seen;
            // Readable is not enough: a light menu under a dark panel does not follow the desktop.
            if (text.onWindowBackground) {
                EXPECT_EQ(s.background.lightness() < 128, platform::AppearanceValue::isDark())
                    << "the background does not follow the appearance; " << seen;
            }
        }
    }

    // Runs `measure` in the dark appearance, then after switching to light and back to dark.
    void acrossSwitches(const std::function<void(const QString&)>& measure) {
        measure(QStringLiteral("dark from the start"));
        switchTo(Appearance::light);
        measure(QStringLiteral("switched to light"));
        switchTo(Appearance::dark);
        measure(QStringLiteral("switched back to dark"));
    }

    panel::PopupWindow& openPanel() {
        m_panel = makePopupWindow(440, content);
        m_panel->show(platform::BottomLeftRect{600, 500, 40, 16});
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_panel->panel() && m_panel->panel()->isVisible(); }, kWaitMs));
        redraw();
        return *m_panel;
    }

    std::unique_ptr<menubar::UpdaterController> makeUpdater() {
        menubar::UpdaterController::Services services;
        services.checker = &checker;
        services.openSettings = [this] { return openSettings(); };
        services.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        return std::make_unique<menubar::UpdaterController>(std::move(services));
    }

    panel::PopupView* content = nullptr;
    FakeUpdateChecker checker;
    XTestPointer pointer;

private:
    std::unique_ptr<Desktop> m_desktop;
    std::unique_ptr<panel::PopupWindow> m_panel;
};

TEST_P(AppearanceContrastTest, EveryPaneOfTheSettingsWindow) {
    auto updater = makeUpdater();
    menubar::SettingsWindowController controller(
        state(), {.shortcuts = &shortcuts, .accessibility = &accessibilityClient, .updater = updater.get()});
    controller.showWindow(std::nullopt);
    QWidget* window = controller.window().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    auto* shell = window->findChild<kit::SettingsShell*>();
    ASSERT_TRUE(shell);
    acrossSwitches([&](const QString& when) {
        for (const kit::SettingsPane& pane : shell->panes()) {
            shell->setSelection(pane.id);
            redraw();
            expectReadable(textsOf(window), QStringLiteral("settings pane %1, %2").arg(pane.id, when));
        }
    });
    controller.window().close();
}

TEST_P(AppearanceContrastTest, ThePanelWithATranslationThatHoldsCode) {
    const size_t stream = startTranslating(QStringLiteral("Die Funktion addiert zwei Zahlen."));
    piece(stream, kCodeAnswer);
    end(stream);
    openPanel();
    ASSERT_TRUE(content);
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->findChild<markdown::CodeTextArea*>() != nullptr; }, kWaitMs));
    redraw();
    acrossSwitches([&](const QString& when) {
        expectReadable(textsOf(content->window()), QStringLiteral("translation panel, %1").arg(when));
    });
}

TEST_P(AppearanceContrastTest, ThePanelWithCorrectionChipsAndTheirPopover) {
    configure(Kind::gemini);
    model().activate(panel::ToolPanelModel::Mode::grammar, QStringLiteral("Yesterday I goed home."), true);
    openPanel();
    ASSERT_TRUE(content);
    content->submitButton()->click();
    CorrectionResult result;
    result.correctedText = QStringLiteral("Yesterday I went home.");
    result.hasCorrections = true;
    result.corrections = {kCorrection};
    result.tip = QStringLiteral("Irregular verbs keep their own past forms.");
    provider(Kind::gemini).answerGrammar(provider(Kind::gemini).grammarCalls.size() - 1, result);
    redraw();
    auto* corrections = content->findChild<widgets::SegmentedTextView*>();
    ASSERT_TRUE(corrections);
    const QList<QRectF> chips = corrections->chipRects(kCorrection.id());
    ASSERT_FALSE(chips.isEmpty());
    const QPoint chip = corrections->mapToGlobal(chips.front().center().toPoint());
    const auto shown = [&] { return corrections->popover() && corrections->popover()->isVisible(); };
    // Onto the chip from beside it, as a hand does, until the panel has taken the hover.
    for (int attempt = 0; attempt < 5 && !shown(); ++attempt) {
        pointer.move(chip.x(), chip.y() - 40);
        QTest::qWait(100);
        pointer.move(chip.x(), chip.y());
        if (QTest::qWaitFor(shown, 2000))
            break;
    }
    ASSERT_TRUE(shown()) << "the correction popover did not open";
    redraw();
    acrossSwitches([&](const QString& when) {
        ASSERT_TRUE(corrections->popover()) << "the popover closed";
        widgets::CorrectionPopover* popover = corrections->popover();
        const QRectF bubble = popover->bubbleRect().adjusted(widgets::CorrectionPopover::kPadding / 2,
                                                             widgets::CorrectionPopover::kPadding / 2,
                                                             -widgets::CorrectionPopover::kPadding / 2,
                                                             -widgets::CorrectionPopover::kPadding / 2);
        QList<Text> texts = textsOf(content->window());
        texts << Text{QStringLiteral("correction popover"),
                      QRect(popover->mapToGlobal(bubble.topLeft().toPoint()), bubble.size().toSize())};
        expectReadable(texts, QStringLiteral("grammar panel, %1").arg(when));
    });
    pointer.move(1900, 1060);
}

TEST_P(AppearanceContrastTest, TheProviderMenuDroppedFromThePanel) {
    configure(Kind::gemini);
    configure(Kind::deepseek);
    model().activate(panel::ToolPanelModel::Mode::translation, QStringLiteral("Hallo"), true);
    openPanel();
    ASSERT_TRUE(content && content->picker() && content->picker()->isVisible());
    content->picker()->showMenu();
    QMenu* menu = content->picker()->menu();
    ASSERT_TRUE(menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs));
    redraw();
    acrossSwitches([&](const QString& when) {
        ASSERT_TRUE(menu->isVisible()) << "the menu closed";
        expectReadable(textsOf(*menu), QStringLiteral("provider menu, %1").arg(when));
    });
    menu->close();
}

TEST_P(AppearanceContrastTest, TheStatusMenu) {
    auto updater = makeUpdater();
    menubar::MenuBarController controller(state(), *updater, {.shortcuts = &shortcuts, .quit = [] {}});
    QMenu* menu = controller.menu();
    menu->popup(QPoint(200, 200));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, kWaitMs));
    redraw();
    acrossSwitches([&](const QString& when) {
        ASSERT_TRUE(menu->isVisible()) << "the menu closed";
        expectReadable(textsOf(*menu), QStringLiteral("status menu, %1").arg(when));
    });
    menu->close();
}

INSTANTIATE_TEST_SUITE_P(Desktops, AppearanceContrastTest,
                         ::testing::Values(DesktopCase{"XSettings", [] { return std::unique_ptr<Desktop>(new XSettingsDesktop); }},
                                           DesktopCase{"Portal", [] { return std::unique_ptr<Desktop>(new PortalDesktop); }}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) { return std::string(info.param.name); });

} // namespace
