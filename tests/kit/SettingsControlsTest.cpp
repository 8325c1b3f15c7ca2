/*
 * Exercises the settings controls as a user would, with key presses, clicks and menu picks, then
 * reads back their text, signals and accessible names. Two helpers render a text field to an image
 * and compare it with its empty state, to check what is really visible of a long masked key.
 * Tooltip timing is driven by a ManualClock, while the eased value runs in real time through the
 * event loop. Child controls are given a parent window that deletes them.
 */
#include "KitTestSupport.h"

#include "kit/settings/EasedValue.h"
#include "kit/settings/LiteralTitle.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsLinkRow.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SystemFont.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "kit/tooltip/GlassTooltipOverlay.h"

#include <QAccessible>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QTest>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace vontel::kit;
using namespace vontel::kit::test;

TEST(SettingsTextFieldTest, ASecureFieldShowsItsTextOnlyWhileRevealed) {
    SettingsTextField field(QStringLiteral("API Key"), true, {QStringLiteral("Show key"), QStringLiteral("Hide key")});
    field.setText(QStringLiteral("sk-secret"));
    QLineEdit* edit = field.lineEdit();
    ASSERT_NE(field.revealButton(), nullptr);

    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    // The masking character depends on the style, so it is asked for and not written down here.
    // The text has nine characters, hence nine masks.
    const QChar mask(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit));
    EXPECT_EQ(edit->displayText(), QString(9, mask));
    EXPECT_EQ(field.revealButton()->symbol(), QStringLiteral("eye"));
    // The name tells what a click will do, while the field's state is the opposite: hidden text
    // goes with "Show key".
    EXPECT_EQ(field.revealButton()->accessibleName(), QStringLiteral("Show key"));

    QTest::mouseClick(field.revealButton(), Qt::LeftButton);
    EXPECT_TRUE(field.isRevealed());
    EXPECT_EQ(edit->displayText(), QStringLiteral("sk-secret"));
    EXPECT_EQ(field.revealButton()->symbol(), QStringLiteral("eye.slash"));
    EXPECT_EQ(field.revealButton()->accessibleName(), QStringLiteral("Hide key"));

    QTest::mouseClick(field.revealButton(), Qt::LeftButton);
    EXPECT_FALSE(field.isRevealed());
    EXPECT_FALSE(edit->displayText().contains(QLatin1String("secret")));
    // Hiding changes the display alone; the stored text must come through both clicks intact.
    EXPECT_EQ(field.text(), QStringLiteral("sk-secret"));
}

TEST(SettingsTextFieldTest, ReturnSubmitsInEitherFormAndEditsReachTheBinding) {
    SettingsTextField field(QStringLiteral("API Key"), true);
    QSignalSpy submitted(&field, &SettingsTextField::submitted);
    QSignalSpy changed(&field, &SettingsTextField::textChanged);
    QTest::keyClicks(field.lineEdit(), QStringLiteral("ab"));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    field.setRevealed(true);
    QTest::keyClick(field.lineEdit(), Qt::Key_Enter);
    // One submit from Return while masked and one from Enter while revealed.
    EXPECT_EQ(submitted.count(), 2);
    // One change for each of the two typed letters. Revealing the field or submitting it must not
    // count as an edit.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
}

namespace {

// Columns of the field's text area that differ from the same field without text, as runs of
// consecutive columns (in device pixels), and whether one column is inked as high as a caret.
struct InkColumns {
    // First columns are counted from the left edge of the area, not of the image.
    std::vector<std::pair<int, int>> runs; // first column, width
    bool caretHigh = false;
};

QImage renderField(QWidget& field, qreal scale) {
    QImage image((QSizeF(field.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new image has undefined pixels, and both renderings need the same backdrop so that
    // translucent parts of the field do not show up as differences.
    image.fill(QColor(128, 128, 128));
    field.render(&image);
    return image;
}

// Both images must have the same size and scale. The area is in the field's logical coordinates,
// while caretHeight is in logical pixels and is scaled here.
InkColumns inkColumns(const QImage& with, const QImage& without, QRect area, qreal scale, int caretHeight) {
    InkColumns ink;
    // QRect's right and bottom are the last pixel inside, so one is added before scaling and taken
    // off after. An area from 12 with width 100 has right 111; at scale 2 it becomes 24 to 223,
    // which is 200 columns.
    const QRect device(QPoint(qRound(area.left() * scale), qRound(area.top() * scale)),
                       QPoint(qRound((area.right() + 1) * scale) - 1, qRound((area.bottom() + 1) * scale) - 1));
    int runStart = -1;
    // Goes one column past the area. That column reads no pixels and so has no ink, which closes a
    // run that reaches the right edge.
    for (int x = device.left(); x <= device.right() + 1; ++x) {
        int inked = 0;
        for (int y = device.top(); x <= device.right() && y <= device.bottom(); ++y) {
            const QColor a = with.pixelColor(x, y);
            const QColor b = without.pixelColor(x, y);
            // The red, green and blue differences are added up, and a sum of 24 or less is
            // ignored, so faint edges do not join or widen the runs.
            if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
                ++inked;
        }
        // Counts inked pixels in the column without asking that they touch. With a caret height of
        // 12 at scale 2, 24 of them are needed.
        if (inked >= caretHeight * scale)
            ink.caretHigh = true;
        if (inked && runStart < 0)
            runStart = x;
        if (!inked && runStart >= 0) {
            ink.runs.emplace_back(runStart - device.left(), x - runStart);
            runStart = -1;
        }
    }
    return ink;
}

} // namespace

TEST(SettingsTextFieldTest, ALongMaskedKeyShowsWholeGlyphsAtTheLeftEdgeAndKeepsTheCaretInView) {
    struct Case {
        int length;
        int width;
        qreal scale;
    };
    // Lengths and widths vary so that the scrolled text meets the left edge at different offsets,
    // where a glyph could be cut in one case and whole in another. Each text is meant to be too
    // long for its field.
    const std::vector<Case> cases = {
        {40, 160, 1}, {41, 160, 1}, {43, 173, 1}, {64, 200, 1}, {65, 211, 1}, {90, 260, 1}, {120, 317, 1},
        {40, 160, 2}, {57, 187, 2}, {90, 260, 2}, {121, 301, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " characters in " << c.width << " px at scale " << c.scale);
        QWidget window;
        // The title is empty so that no placeholder is drawn in the reference image, where it
        // would count as ink.
        auto* field = new SettingsTextField(QString(), true, {}, &window);
        field->setGeometry(0, 0, c.width, SettingsTextField::kHeight);
        window.resize(c.width, SettingsTextField::kHeight);
        window.show();
        QLineEdit* edit = field->lineEdit();
        // Takes the part of the line edit that is not clipped by its parents, since ink outside it
        // cannot be seen.
        const QRect visible = edit->visibleRegion().boundingRect();
        const QRect area(edit->mapTo(field, visible.topLeft()), visible.size());
        // Rendered before the field has focus or text, so both the glyphs and the caret appear as
        // differences later.
        const QImage empty = renderField(*field, c.scale);

        window.activateWindow();
        edit->setFocus();
        field->setText(QString(c.length, QLatin1Char('k')));
        QCoreApplication::processEvents();
        // Without focus no caret is drawn, and with the cursor elsewhere the text would scroll to
        // another place, so the checks below would mean nothing.
        ASSERT_TRUE(edit->hasFocus());
        ASSERT_EQ(edit->cursorPosition(), c.length);
        const InkColumns ink =
            inkColumns(renderField(*field, c.scale), empty, area, c.scale, edit->fontMetrics().height() * 3 / 4);

        // Leaves at least two runs between the first and the last for measuring a whole glyph.
        ASSERT_GE(ink.runs.size(), 4u);
        // The narrowest inner run stands for a whole glyph; widths can differ by a pixel with
        // antialiasing. The first run is the one under test and the last may include the caret, so
        // both are left out. With inner runs of 5, 6 and 5 columns, a first run of 3 is a cut
        // glyph and fails.
        int whole = ink.runs[1].second;
        for (size_t i = 1; i + 1 < ink.runs.size(); ++i)
            whole = std::min(whole, ink.runs[i].second);
        EXPECT_GE(ink.runs.front().second, whole) << "a glyph cut at the left edge, first ink at column "
                                                  << ink.runs.front().first;
        EXPECT_TRUE(ink.caretHigh) << "no caret in view";
        // Also asks the line edit where it believes its caret is, so that a tall glyph in the
        // image cannot pass for a caret in view.
        const QRect caret = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint caretInField = edit->mapTo(field, caret.center());
        EXPECT_TRUE(area.contains(caretInField)) << caretInField.x();
    }
}

TEST(SettingsTextFieldTest, APlainFieldHasNoEyeAndAnAccessoryField) {
    SettingsTextField plain(QStringLiteral("Model"));
    EXPECT_EQ(plain.revealButton(), nullptr);
    EXPECT_EQ(plain.lineEdit()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(plain.height(), SettingsTextField::kHeight);

    auto* accessory = new QWidget;
    // A widget pointer would also convert to the bool that makes a field secure, so the isSecure
    // check below proves that the accessory form was chosen.
    SettingsTextField withAccessory(QStringLiteral("Model"), accessory);
    EXPECT_EQ(withAccessory.accessory(), accessory);
    // Being the Qt parent, the field deletes the accessory, which is why it is created with new
    // and not freed here.
    EXPECT_EQ(accessory->parentWidget(), &withAccessory);
    EXPECT_FALSE(withAccessory.isSecure());
}

TEST(SettingsButtonTest, ABusyOrDisabledButtonTakesNoClicksAndAnIdleOneDoes) {
    struct Case {
        const char* name;
        bool busy;
        bool enabled;
        int clicks;
    };
    for (const Case& c : {Case{"idle", false, true, 1}, Case{"busy", true, true, 0}, Case{"disabled", false, false, 0}}) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        auto* button = new SettingsButton(QStringLiteral("Validate"), std::nullopt, SettingsButtonProminence::primary,
                                          c.busy, &parent);
        // Disables the button through its parent, as a disabled settings section would. In the
        // busy case the parent stays enabled, so the button has to refuse input for being busy.
        parent.setEnabled(c.enabled);
        parent.show();
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        // Twice, because each case tries one mouse click and one press of Space.
        EXPECT_EQ(clicked.count(), c.clicks * 2);
    }
}

TEST(SettingsButtonTest, IsTwentyEightPointsHighNamedByItsTitleAndWidensForItsSpinner) {
    SettingsButton idle(QStringLiteral("Validate"), std::nullopt, SettingsButtonProminence::secondary, false);
    SettingsButton busy(QStringLiteral("Validate"), std::nullopt, SettingsButtonProminence::secondary, true);
    EXPECT_EQ(idle.sizeHint().height(), 28);
    EXPECT_GT(busy.sizeHint().width(), idle.sizeHint().width());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&idle)->text(QAccessible::Name), QStringLiteral("Validate"));
}

TEST(SettingsIconButtonTest, AClickCountsHidesItsTooltipAndRunsTheActionOnce) {
    // Declared before the window, so it is destroyed after it and the widgets never outlive the
    // scheduler they use.
    ManualClock clock;
    QWidget window;
    window.resize(300, 200);
    auto* button = new SettingsIconButton(QStringLiteral("xmark"), QStringLiteral("Clear"), 24, 6, &window);
    vaskTooltipBoard(&window);
    window.show();
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Clear"));

    enter(button);
    // Hovering alone shows nothing at once: the clock has to pass the tooltip's delay first. The
    // assertion after it makes sure there is a tooltip for the click to hide.
    clock.advance(600);
    ASSERT_TRUE(GlassTooltipOverlay::boardOf(button)->request());
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(button->clicks(), 1);
    EXPECT_FALSE(GlassTooltipOverlay::boardOf(button)->request());
}

TEST(SettingsTitlesTest, AnAmpersandIsShownAndReadAsGivenAndMakesNoMnemonic) {
    const QString title = QStringLiteral("Validate & Save");
    QWidget window;
    auto* retitled = new SettingsButton(QStringLiteral("Validate"), std::nullopt, SettingsButtonProminence::primary,
                                        false, &window);
    // Sets the title after construction, a second path on which the ampersand could be taken for a
    // mnemonic.
    retitled->setTitle(title);
    struct Case {
        const char* name;
        QAbstractButton* control;
    };
    // The order matters: the menu button is fetched again below by its index, 3, with an unchecked
    // cast.
    const std::vector<Case> cases = {
        {"push button", new SettingsButton(title, std::nullopt, SettingsButtonProminence::primary, false, &window)},
        {"retitled push button", retitled},
        {"link row", new SettingsLinkRow(title, std::nullopt, QUrl(QStringLiteral("https://example.org")), &window)},
        {"menu button", new SettingsMenuButton(title, {title}, {}, [](const QVariant& v) { return v.toString(); }, &window)},
        {"sidebar row", new SettingsSidebarRow(SettingsPane(QStringLiteral("a"), title, QStringLiteral("gearshape"), {}), &window)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.control->text(), title);
        // Qt would have taken Alt+Space from " & S".
        EXPECT_TRUE(c.control->shortcut().isEmpty());
        EXPECT_EQ(QAccessible::queryAccessibleInterface(c.control)->text(QAccessible::Name), title);
    }

    auto* menuButton = static_cast<SettingsMenuButton*>(cases[3].control);
    window.show();
    menuButton->popUp();
    ASSERT_NE(menuButton->menu(), nullptr);
    const QAction* item = menuButton->menu()->actions().value(0);
    ASSERT_NE(item, nullptr);
    // QAction reads mnemonics from its text as well, so the stored text must yield none, while
    // shownMenuItemText must give back the title as the user sees it.
    EXPECT_TRUE(QKeySequence::mnemonic(item->text()).isEmpty());
    EXPECT_EQ(shownMenuItemText(item->text()), title);
    menuButton->menu()->close();
}

namespace {

// Builds a menu button whose options cover the three subtitle results: "neutral" has none, "empty"
// has an empty one, and another option gets its own name plus " note". Titles are the options in
// capitals, so "casual" becomes CASUAL with "casual note", and a mix-up of option, title and
// subtitle would show.
SettingsMenuButton* sceneMenu(QWidget* parent, QVariant selection, QList<QVariant> options) {
    return new SettingsMenuButton(
        std::move(selection), std::move(options),
        [](const QVariant& option) -> std::optional<QString> {
            if (option == QVariant(QStringLiteral("neutral")))
                return std::nullopt;
            if (option == QVariant(QStringLiteral("empty")))
                return QString();
            return option.toString() + QStringLiteral(" note");
        },
        [](const QVariant& option) { return option.toString().toUpper(); }, parent);
}

} // namespace

TEST(SettingsMenuButtonTest, ListsTheOptionsInOrderWithSubtitlesAndChecksTheSelection) {
    QWidget window;
    window.resize(400, 300);
    auto* button = sceneMenu(&window, QStringLiteral("casual"),
                             {QStringLiteral("neutral"), QStringLiteral("casual"), QStringLiteral("empty"),
                              QStringLiteral("formal")});
    button->move(20, 30);
    window.show();
    EXPECT_EQ(button->text(), QStringLiteral("CASUAL"));

    // Returns while the menu is still open, so the test can inspect its actions without a nested
    // event loop.
    button->popUp();
    QMenu* menu = button->menu();
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    const QStringList titles{QStringLiteral("NEUTRAL"), QStringLiteral("CASUAL"), QStringLiteral("EMPTY"),
                             QStringLiteral("FORMAL")};
    // A missing subtitle and an empty one must look the same here: both read back as an empty
    // string.
    const QStringList subtitles{QString(), QStringLiteral("casual note"), QString(), QStringLiteral("formal note")};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->text(), titles[i]);
        EXPECT_EQ(items[i]->property(kSettingsMenuSubtitleProperty).toString(), subtitles[i]);
        EXPECT_EQ(items[i]->isChecked(), i == 1);
    }
    EXPECT_GE(menu->width(), button->width());
    // The menu opens at the button's left edge, 2 pixels below its bottom, in global coordinates.
    EXPECT_EQ(menu->pos(), button->mapToGlobal(QPoint(0, button->height() + 2)));

    QSignalSpy changed(button, &SettingsMenuButton::selectionChanged);
    // Triggers the action directly, without a mouse. The selection, the label and one signal must
    // follow from it.
    items[3]->trigger();
    EXPECT_EQ(button->selection(), QVariant(QStringLiteral("formal")));
    EXPECT_EQ(button->text(), QStringLiteral("FORMAL"));
    EXPECT_EQ(changed.count(), 1);
}

TEST(SettingsMenuButtonTest, ClosingWithoutAPickChangesNothingAndAPickUsesTheOptionsOfItsMenu) {
    QWidget window;
    auto* button = sceneMenu(&window, QStringLiteral("a"), {QStringLiteral("a"), QStringLiteral("b")});
    window.show();
    button->popUp();
    button->menu()->close();
    EXPECT_EQ(button->selection(), QVariant(QStringLiteral("a")));

    button->popUp();
    QAction* second = button->menu()->actions().at(1);
    // Replaces the options while the menu is open. The action of the old menu must stay alive, and
    // picking it must give "b", the option it was built for, not "y", which now has the same
    // position.
    button->setOptions({QStringLiteral("x"), QStringLiteral("y")});
    second->trigger();
    EXPECT_EQ(button->selection(), QVariant(QStringLiteral("b")));
}

TEST(SettingsMenuButtonTest, ASelectionOutsideTheOptionsKeepsItsLabelAndNoItemIsChecked) {
    QWidget window;
    auto* button = sceneMenu(&window, QStringLiteral("lost"), {});
    window.show();
    // The label is made from the selection itself and not looked up in the options, so it survives
    // an empty list.
    EXPECT_EQ(button->text(), QStringLiteral("LOST"));
    button->popUp();
    EXPECT_TRUE(button->menu()->actions().isEmpty());

    auto* other = sceneMenu(&window, QStringLiteral("lost"), {QStringLiteral("a")});
    other->popUp();
    // No item may be checked in place of the lost selection, since that would show a choice nobody
    // made.
    EXPECT_FALSE(other->menu()->actions().at(0)->isChecked());
}

// The controls' hover and focus looks ease each change out from where the last one ended: a
// change after a finished motion must not reach the motion that finished.
TEST(EasedValueTest, EasesToEachNewTargetAfterTheLastMotionHasEnded) {
    EasedValue value(20, nullptr);
    // Going there, back and there again makes each later change start after a finished motion.
    for (const bool on : {true, false, true}) {
        value.setTarget(on);
        // Keeps running the event loop until the value arrives or the wait times out, which lets
        // the animation advance.
        QTRY_COMPARE(value.value(), on ? 1.0 : 0.0);
        // Carries out pending deleteLater calls, so a finished motion that was scheduled for
        // deletion is really gone before the next setTarget.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(SystemFontTest, ChineseFallsBackToChineseGlyphFormsAndSizesArePoints) {
    const QFont font = systemFont(13, QFont::Medium);
    EXPECT_EQ(font.pixelSize(), 13);
    EXPECT_EQ(font.weight(), QFont::Medium);
    const QStringList families = font.families();
    // Guards the access to index 1 below.
    ASSERT_GE(families.size(), 2);
    // Chinese and Japanese share code points but draw many of them differently, and fallback
    // follows the order of the list. The Chinese family therefore comes right after the main one,
    // and the Japanese one must not be listed.
    EXPECT_EQ(families.at(1), QStringLiteral("Noto Sans CJK SC"));
    EXPECT_FALSE(families.contains(QStringLiteral("Noto Sans CJK JP")));
}
