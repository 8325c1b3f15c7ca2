// The panel on the real X display with a window manager: where it appears, that it takes the
// keyboard, and that a click into another X client dismisses it unless it is pinned.
#include "panel/PopupPanel.h"
#include "panel/PopupWindow.h"
#include "core/UserDefaults.h"
#include "kit/colors/Contrast.h"
#include "platform/Appearance.h"
#include "platform/qt/QtScreenInfo.h"

#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"
#include "widgets/picker/GlassProviderPicker.h"

#include "SamplePanelContent.h"
#include "TextWindowClient.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"
#include "XWindowStack.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

using namespace vontel;
using namespace vontel::panel;

namespace {

constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr int kWaitMs = 10000;

const Correction kCorrection{QStringLiteral("goed"), QStringLiteral("went"), QString(),
                             QStringLiteral("\u201cGo\u201d \u7684\u8fc7\u53bb\u5f0f\u662f went\u3002")};

// The panel's floating pieces in one content: a correction chip with its popover, the provider
// picker with its menu, and a label with a tooltip.
class FloatingPiecesContent : public QWidget {
public:
    explicit FloatingPiecesContent(panel::PanelContentContext context) : m_context(std::move(context)) {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        auto* layout = new QVBoxLayout(this);
        corrections = new widgets::SegmentedTextView(QStringLiteral("Yesterday I went home early."), {kCorrection}, this);
        layout->addWidget(corrections);
        picker = new widgets::GlassProviderPicker(this);
        picker->update({providers::LLMProviderKind::gemini, providers::LLMProviderKind::deepseek},
                       providers::LLMProviderKind::gemini, true);
        layout->addWidget(picker);
        label = new QLabel(QStringLiteral("Copy"), this);
        layout->addWidget(label);
        layout->addStretch();
    }

    QSize sizeHint() const override { return {300, 240}; }

    widgets::SegmentedTextView* corrections;
    widgets::GlassProviderPicker* picker;
    QLabel* label;

private:
    panel::PanelContentContext m_context;
};

// A compositing manager as far as others can tell: the owner of the screen's _NET_WM_CM selection.
class FakeCompositor {
public:
    FakeCompositor() {
        int screen = 0;
        m_connection = xcb_connect(nullptr, &screen);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
        auto* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(name.size()), name.constData()), nullptr);
        xcb_set_selection_owner(m_connection, m_window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        xcb_flush(m_connection);
    }
    ~FakeCompositor() {
        xcb_destroy_window(m_connection, m_window);
        xcb_disconnect(m_connection);
    }
    FakeCompositor(const FakeCompositor&) = delete;
    FakeCompositor& operator=(const FakeCompositor&) = delete;

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
};

// The X window of a top-level widget, as its window handle has it (a widget's own id can be stale
// after it became a window of its own).
xcb_window_t xid(const QWidget* widget) {
    return xcb_window_t(widget->windowHandle() ? widget->windowHandle()->winId() : widget->winId());
}

// Counts the mouse presses that reach the panel.
class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            ++presses;
        return false;
    }
};

class PopupWindowX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        auto store = UserDefaults::open();
        for (const char* key : {PopupWindow::kLastHeightKey, PopupWindow::kTopLeftXKey, PopupWindow::kTopLeftYKey})
            store->remove(QLatin1String(key));
        ASSERT_TRUE(pointer.isValid());
        ASSERT_TRUE(keyboard.isValid());
        other = test::TextWindowClient::start(test::TextWindowClient::Toolkit::Qt, QStringLiteral("elsewhere"), false);
        ASSERT_TRUE(other->waitReady());

        PopupWindow::Services services;
        services.isPinned = [this] { return pinned; };
        services.dismissPopup = [this] {
            ++dismissals;
            dismissedAfterOutsideClick = outsideClickSent;
            window->close();
        };
        services.makeContent = [this](const PanelContentContext& context) -> std::unique_ptr<QWidget> {
            if (floatingPieces) {
                auto made = std::make_unique<FloatingPiecesContent>(context);
                pieces = made.get();
                return made;
            }
            auto made = std::make_unique<test::SamplePanelContent>(context, 240);
            content = made.get();
            return made;
        };
        services.screens = &screens;
        window = std::make_unique<PopupWindow>(std::move(services));
    }

    void TearDown() override { window.reset(); }

    // The selection: the other client's text field, in the bottom-left convention.
    platform::BottomLeftRect anchor() const {
        const QRect field = other->fieldFrame();
        return platform::toBottomLeft(
            platform::TopLeftRect{double(field.x()), double(field.y()), double(field.width()), double(field.height())},
            screens.screens().front().frame.height);
    }

    bool waitForActivePanel() {
        return QTest::qWaitFor([this] { return window->panel() && window->panel()->isActiveWindow(); }, kWaitMs);
    }

    void clickOther() {
        const QPoint centre = other->fieldFrame().center();
        outsideClickSent = true;
        pointer.click(centre.x(), centre.y());
    }

    platform::QtScreenInfo screens;
    XTestPointer pointer;
    XTestKeyboard keyboard;
    std::unique_ptr<test::TextWindowClient> other;
    std::unique_ptr<PopupWindow> window;
    test::SamplePanelContent* content = nullptr;
    bool floatingPieces = false;
    FloatingPiecesContent* pieces = nullptr;
    XWindowStack stack;
    bool pinned = false;
    int dismissals = 0;
    bool outsideClickSent = false;
    bool dismissedAfterOutsideClick = false;
};

} // namespace

TEST_F(PopupWindowX11Test, AppearsAtTheComputedPlaceAndTakesTheKeyboard) {
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    ASSERT_EQ(dismissals, 0);
    const platform::TopLeftRect expected =
        platform::toTopLeft(*window->frame(), screens.screens().front().frame.height);
    // Beside the field, not over it.
    const QRect field = other->fieldFrame();
    EXPECT_TRUE(expected.y >= field.y() + field.height() + 8 || expected.y + expected.height <= field.y() - 8);

    int x = 0;
    int y = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return pointer.rootPosition(xcb_window_t(window->panel()->winId()), x, y) && x == int(expected.x) &&
                   y == int(expected.y);
        },
        kWaitMs))
        << "panel at " << x << ", " << y << " instead of " << expected.x << ", " << expected.y << " beside the field at "
        << field.x() << ", " << field.y();
    EXPECT_EQ(window->panel()->size(), QSize(int(expected.width), int(expected.height)));
    // The window manager framing and placing the panel is no move by the user.
    QCoreApplication::processEvents();
    EXPECT_FALSE(UserDefaults::open()->contains(QLatin1String(PopupWindow::kTopLeftXKey)));

    // Keys typed now reach the panel: Escape from the keyboard dismisses it.
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));
    EXPECT_FALSE(window->panel());
}

TEST_F(PopupWindowX11Test, ClickInAnotherClientDismissesButOneInThePanelDoesNot) {
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    // Into the panel's text field: a press on the background would start moving the panel instead.
    PressCounter counter;
    content->field()->installEventFilter(&counter);
    const QPoint inside = content->field()->mapToGlobal(content->field()->rect().center());
    pointer.click(inside.x(), inside.y());
    // The monitor judges a press by where the pointer is when it reads it: the press inside has
    // been read once the panel has it, before the pointer moves on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.presses == 1; }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissals, 0);

    clickOther();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));
    EXPECT_TRUE(dismissedAfterOutsideClick);
    EXPECT_FALSE(window->panel());
}

TEST_F(PopupWindowX11Test, PinnedPanelStaysUntilUnpinned) {
    pinned = true;
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    clickOther();
    // The click activates the other client; the pinned panel stays, no longer active.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->panel()->isActiveWindow(); }, kWaitMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(window->isPanelVisible());

    // Escape goes to the other client now, not to the panel.
    keyboard.tapKeysym({}, kEscape);
    QCoreApplication::processEvents();
    EXPECT_EQ(dismissals, 0);

    pinned = false;
    window->installClickMonitor();
    clickOther();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));
    EXPECT_FALSE(window->panel());
}

// The user pins the panel and moves to another virtual desktop, where the window manager takes it
// off the screen: it is not visible there, so the next shortcut shows it anew on the user's desktop
// instead of updating it out of sight.
TEST_F(PopupWindowX11Test, APinnedPanelLeftOnAnotherDesktopIsNotVisibleAndShowsAgainWhereTheUserIs) {
    const auto goToDesktop = [](int desktop) {
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("set_desktop"), QString::number(desktop)}) == 0;
    };
    pinned = true;
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    ASSERT_TRUE(window->isPanelVisible());
    ASSERT_TRUE(goToDesktop(1));
    const auto backHome = qScopeGuard([&] { goToDesktop(0); });
    EXPECT_TRUE(QTest::qWaitFor([this] { return !window->isPanelVisible(); }, kWaitMs));

    window->show(anchor());
    EXPECT_TRUE(QTest::qWaitFor([this] { return window->panel()->windowHandle()->isExposed(); }, kWaitMs));
    EXPECT_TRUE(window->isPanelVisible());
}

TEST_F(PopupWindowX11Test, CorrectionPopoverOpensAboveThePanelWithoutTakingFocus) {
    floatingPieces = true;
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    const xcb_window_t panelWindow = xid(window->panel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stack.inputFocus() == panelWindow; }, kWaitMs));

    const QList<QRectF> chips = pieces->corrections->chipRects(kCorrection.id());
    ASSERT_EQ(chips.size(), 1);
    const QRect chip(pieces->corrections->mapToGlobal(chips.front().topLeft().toPoint()), chips.front().size().toSize());
    pointer.move(chip.center().x(), chip.center().y());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* popover = pieces->corrections->popover();
            return popover && popover->isVisible() && stack.isAbove(xid(popover), panelWindow);
        },
        kWaitMs))
        << (pieces->corrections->popover() ? "popover " + stack.describe(xid(pieces->corrections->popover()))
                                           : std::string("no popover"))
        << ", panel " << stack.describe(panelWindow);
    widgets::CorrectionPopover* popover = pieces->corrections->popover();
    EXPECT_EQ(stack.transientFor(xid(popover)), panelWindow);
    EXPECT_FALSE(stack.isFramed(xid(popover))) << "the popover has a window manager frame";
    // The bubble hangs from the chip, whole on the screen.
    const QRect bubble = static_cast<QWidget*>(popover)->geometry();
    EXPECT_TRUE(bubble.top() == chip.bottom() + 1 || bubble.bottom() + 1 == chip.top());
    EXPECT_TRUE(popover->screen()->geometry().contains(bubble));
    // Without a compositor the window is shaped to the bubble and its arrow: nothing black round the
    // arrow or in the rounded corners.
    const xcb_window_t popoverWindow = xid(popover);
    const QRectF body = popover->bubbleRect();
    const QPointF tip = popover->arrowTip();
    const bool arrowOnTop = popover->arrowEdge() == widgets::CorrectionPopover::ArrowEdge::top;
    const int awayCornerY = int(arrowOnTop ? body.bottom() - 1 : body.top() + 1);
    const int besideArrowY = int(arrowOnTop ? body.top() - 2 : body.bottom() + 2);
    const int intoArrowY = int(arrowOnTop ? tip.y() + 4 : tip.y() - 4);
    const int besideArrowX = tip.x() > body.center().x() ? int(body.left()) + 2 : int(body.right()) - 2;
    EXPECT_FALSE(stack.shapeContains(popoverWindow, int(body.left()) + 1, awayCornerY));
    EXPECT_FALSE(stack.shapeContains(popoverWindow, int(body.right()) - 1, awayCornerY));
    EXPECT_FALSE(stack.shapeContains(popoverWindow, besideArrowX, besideArrowY));
    EXPECT_TRUE(stack.shapeContains(popoverWindow, int(tip.x()), intoArrowY));
    EXPECT_TRUE(stack.shapeContains(popoverWindow, int(body.center().x()), int(body.center().y())));
    // The keyboard stays with the panel.
    QTest::qWait(200);
    EXPECT_EQ(stack.inputFocus(), panelWindow);
    EXPECT_TRUE(window->panel()->isActiveWindow());

    // The pointer moves from the chip onto the popover: it stays open past the chip's hide delay.
    const QPoint onBubble = popover->mapToGlobal(popover->bubbleRect().center().toPoint());
    pointer.move(onBubble.x(), onBubble.y());
    QTest::qWait(700);
    EXPECT_EQ(pieces->corrections->popover(), popover);
    EXPECT_TRUE(stack.isAbove(xid(popover), panelWindow));

    // Leaving both closes it.
    const QPoint away = other->fieldFrame().center();
    pointer.move(away.x(), away.y());
    EXPECT_TRUE(QTest::qWaitFor([&] { return pieces->corrections->popover() == nullptr; }, kWaitMs));
    EXPECT_EQ(dismissals, 0);
}

TEST_F(PopupWindowX11Test, TooltipAndProviderMenuOpenAboveThePanel) {
    floatingPieces = true;
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    const xcb_window_t panelWindow = xid(window->panel());

    QToolTip::showText(pieces->label->mapToGlobal(pieces->label->rect().center()), QStringLiteral("Copy"),
                       pieces->label);
    QPointer<QWidget> tip;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->windowType() == Qt::ToolTip && top->isVisible() && top != window->panel())
                    tip = top;
            return tip && stack.isAbove(xid(tip), panelWindow);
        },
        kWaitMs))
        << (tip ? "tip " + stack.describe(xid(tip)) : std::string("no tip")) << ", panel " << stack.describe(panelWindow);
    EXPECT_EQ(stack.transientFor(xid(tip)), panelWindow);
    QToolTip::hideText();

    pieces->picker->showMenu();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            QMenu* menu = pieces->picker->menu();
            return menu && menu->isVisible() && stack.isAbove(xid(menu), panelWindow);
        },
        kWaitMs));
    EXPECT_EQ(stack.transientFor(xid(pieces->picker->menu())), panelWindow);
}

TEST_F(PopupWindowX11Test, EscapeClosesTheOpenMenuOnlyThenThePanel) {
    floatingPieces = true;
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());

    pieces->picker->showMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pieces->picker->menu() && pieces->picker->menu()->isVisible(); }, kWaitMs));
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pieces->picker->menu() || !pieces->picker->menu()->isVisible(); },
                                kWaitMs));
    QTest::qWait(100);
    EXPECT_EQ(dismissals, 0);
    ASSERT_TRUE(window->isPanelVisible());

    // The panel is the key window again: the next Escape is its own.
    ASSERT_TRUE(waitForActivePanel());
    keyboard.tapKeysym({}, kEscape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));
}

TEST_F(PopupWindowX11Test, CornersShowTheDesktopWithoutACompositorAndTheShapeFollowsIt) {
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    const xcb_window_t panelWindow = xid(window->panel());
    const QSize size = window->panel()->size();
    const QPoint corner(1, 1);
    const QPoint middle(size.width() / 2, size.height() / 2);
    // No compositor on the test display: the rounded corners are cut out of the window.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stack.shapeContains(panelWindow, corner.x(), corner.y()); }, kWaitMs));
    EXPECT_TRUE(stack.shapeContains(panelWindow, middle.x(), middle.y()));
    EXPECT_FALSE(stack.shapeContains(panelWindow, size.width() - 2, size.height() - 2));

    {
        FakeCompositor compositor;
        EXPECT_TRUE(QTest::qWaitFor([&] { return stack.shapeContains(panelWindow, corner.x(), corner.y()); }, kWaitMs))
            << "a compositor draws the translucent corners itself";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack.shapeContains(panelWindow, corner.x(), corner.y()); }, kWaitMs));

    // A taller panel is shaped anew.
    content->report(320);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->panel()->height() >= 320; }, kWaitMs));
    const int height = window->panel()->height();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return stack.shapeContains(panelWindow, middle.x(), height - 3) &&
                   !stack.shapeContains(panelWindow, 1, height - 2);
        },
        kWaitMs));
}

namespace {

// The mean brightness of a strip of the screen as it shows.
double brightness(const QRect& strip) {
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, strip.x(), strip.y(), strip.width(),
                                                                      strip.height()).toImage();
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    }
    return image.isNull() ? -1 : sum / (image.width() * image.height());
}

// A document of black lines on white over the whole screen, above the other client's window and
// below the panel, which stays on top.
class StripedDocument : public QWidget {
public:
    static constexpr int kStripe = 12;

    StripedDocument() : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setGeometry(QGuiApplication::primaryScreen()->geometry());
    }

    static bool isBlackRow(int y) { return (y / kStripe) % 2 == 0; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        for (int y = 0; y < height(); y += 2 * kStripe)
            painter.fillRect(0, y, width(), kStripe, Qt::black);
    }
};

// The contrast between what shows over the document's black lines and over its white ones, within
// a part of the screen: whole rows only, away from the lines' edges.
double contrastOverLines(const QRect& area) {
    const QImage image =
        QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
    if (image.isNull())
        return -1;
    double sums[2][3] = {};
    int counts[2] = {};
    for (int y = 0; y < image.height(); ++y) {
        const int screenY = area.y() + y;
        const int inStripe = screenY % StripedDocument::kStripe;
        if (inStripe < 2 || inStripe > StripedDocument::kStripe - 3)
            continue;
        const int black = StripedDocument::isBlackRow(screenY) ? 1 : 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            sums[black][0] += pixel.red();
            sums[black][1] += pixel.green();
            sums[black][2] += pixel.blue();
            ++counts[black];
        }
    }
    if (counts[0] == 0 || counts[1] == 0)
        return -1;
    const auto mean = [&](int black) {
        return QColor(qRound(sums[black][0] / counts[black]), qRound(sums[black][1] / counts[black]),
                      qRound(sums[black][2] / counts[black]));
    };
    return kit::contrastRatio(mean(0), mean(1));
}

} // namespace

TEST_F(PopupWindowX11Test, WithACompositorThePanelCastsAShadowWherePressesPassThrough) {
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    PopupPanel* panel = window->panel();
    const xcb_window_t panelWindow = xid(panel);
    const auto positionOf = [&](xcb_window_t id) {
        int x = -1;
        int y = -1;
        pointer.rootPosition(id, x, y);
        return QPoint(x, y);
    };
    const auto rootPosition = [&] { return positionOf(panelWindow); };
    const platform::TopLeftRect frame = platform::toTopLeft(*window->frame(), screens.screens().front().frame.height);
    const QRect visible(int(frame.x), int(frame.y), int(frame.width), int(frame.height));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rootPosition() == visible.topLeft(); }, kWaitMs));
    // Beside the panel, on the side away from the selection, within the shadow's reach and beyond it.
    const bool below = visible.top() > other->fieldFrame().center().y();
    const auto strip = [&](int distance) {
        const int y = below ? visible.bottom() + distance : visible.top() - distance - 4;
        return QRect(visible.center().x() - 40, y, 80, 4);
    };

    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted()) << "xcompmgr is installed by scripts/setup";
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isComposited(); }, kWaitMs));
    const QMargins margins = panel->shadowMargins();
    ASSERT_GT(margins.bottom(), 3);
    // The window reaches beyond the panel, which shows where it was.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rootPosition() == visible.topLeft() - QPoint(margins.left(), margins.top()); },
                                kWaitMs))
        << "window at " << rootPosition().x() << ", " << rootPosition().y();
    EXPECT_EQ(panel->panelGeometry(), visible);
    // The pointer goes through the shadow to what lies beneath; the panel takes it inside its outline.
    const QPoint inShadow(margins.left() / 2, panel->height() / 2);
    const QPoint inPanel = panel->panelRect().center();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack.shapeContains(panelWindow, inShadow.x(), inShadow.y(), true); },
                                kWaitMs));
    EXPECT_TRUE(stack.shapeContains(panelWindow, inPanel.x(), inPanel.y(), true));
    const QPoint roundedCorner = panel->panelRect().topLeft() + QPoint(1, 1);
    EXPECT_FALSE(stack.shapeContains(panelWindow, roundedCorner.x(), roundedCorner.y(), true));

    // The shade darkens the desktop close to the panel and fades out within the window.
    double beyond = -1;
    double near = -1;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            beyond = brightness(strip(margins.bottom() + 2));
            near = brightness(strip(3));
            return near < beyond - 8;
        },
        kWaitMs))
        << "beside the panel " << near << ", beyond its shadow " << beyond;
    EXPECT_NEAR(brightness(strip(60)), beyond, 2);

    // A press in the shadow is a press outside the panel.
    const QPoint shadowOnScreen = panel->mapToGlobal(inShadow);
    outsideClickSent = true;
    pointer.click(shadowOnScreen.x(), shadowOnScreen.y());
    ASSERT_TRUE(QTest::qWaitFor([this] { return dismissals == 1; }, kWaitMs));

    // Shown while the compositor runs, and kept in place when it goes.
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    panel = window->panel();
    ASSERT_TRUE(panel->isComposited());
    const platform::TopLeftRect again = platform::toTopLeft(*window->frame(), screens.screens().front().frame.height);
    const QRect shown(int(again.x), int(again.y), int(again.width), int(again.height));
    const xcb_window_t shownWindow = xid(panel);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return positionOf(shownWindow) == shown.topLeft() - QPoint(margins.left(), margins.top()); }, kWaitMs));
    compositor.terminate();
    ASSERT_TRUE(compositor.waitForFinished());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isComposited(); }, kWaitMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return positionOf(shownWindow) == shown.topLeft(); }, kWaitMs));
    EXPECT_EQ(panel->geometry(), shown);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stack.shapeContains(shownWindow, 1, 1); }, kWaitMs));
}

class PanelOverADocumentTest : public PopupWindowX11Test, public ::testing::WithParamInterface<platform::Appearance> {};

TEST_P(PanelOverADocumentTest, UnderACompositorThatDoesNotBlurNothingBehindThePanelIsLegible) {
    StripedDocument document;
    document.show();
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
    ASSERT_TRUE(compositor.waitForStarted()) << "xcompmgr is installed by scripts/setup";
    platform::AppearanceValue::shared().setForced(GetParam());
    window->show(anchor());
    ASSERT_TRUE(waitForActivePanel());
    PopupPanel* panel = window->panel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isComposited(); }, kWaitMs));
    // The panel's lower half, where its content draws nothing, and as much of the document beside it.
    const QRect visible = panel->panelGeometry();
    const QRect inside(visible.left() + 24, visible.center().y(), visible.width() - 48, visible.height() / 2 - 24);
    const int besideX = visible.right() + 40 < document.width() - 60 ? visible.right() + 40 : visible.left() - 100;
    const QRect beside(besideX, inside.top(), 60, inside.height());
    // The compositor shows the document, then the panel over it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return contrastOverLines(beside) > 10; }, kWaitMs))
        << "the document beside the panel " << contrastOverLines(beside);
    // Settled, then read a few times: the strongest showing counts.
    QTest::qWait(300);
    double through = -1;
    for (int reading = 0; reading < 3; ++reading) {
        through = std::max(through, contrastOverLines(inside));
        QTest::qWait(50);
    }
    platform::AppearanceValue::shared().setForced(std::nullopt);
    EXPECT_GE(through, 1);
    EXPECT_LE(through, 1.1) << "the document's lines read through the panel";
    compositor.terminate();
    compositor.waitForFinished();
}

// The correction popover over the same document: the panel's material stands behind its fill too.
TEST_P(PanelOverADocumentTest, UnderACompositorThatDoesNotBlurNothingBehindTheCorrectionPopoverIsLegible) {
    StripedDocument document;
    document.show();
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {QStringLiteral("-c")});
    ASSERT_TRUE(compositor.waitForStarted()) << "xcompmgr is installed by scripts/setup";
    platform::AppearanceValue::shared().setForced(GetParam());
    const Correction correction{QStringLiteral("goed"), QStringLiteral("went"), QString(),
                                QStringLiteral("The past tense of \u201cgo\u201d is \u201cwent\u201d; it is irregular, "
                                               "so it takes no -ed. The same holds for the other forms.")};
    widgets::CorrectionPopover popover(correction);
    const QRect chip(300, 200, 60, 18);
    // The document beside where the bubble will be, before it is there.
    const QRect beside(chip.left() - 100, chip.bottom() + 20, 60, 60);
    ASSERT_TRUE(QTest::qWaitFor([&] { return contrastOverLines(beside) > 10; }, kWaitMs))
        << "the document " << contrastOverLines(beside);
    popover.present(chip);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popover));
    // The bubble's leading padding, where nothing is drawn but its fill.
    const QRectF bubble = popover.bubbleRect();
    const QPoint topLeft = popover.mapToGlobal(bubble.topLeft().toPoint());
    const QRect padding(topLeft.x() + 3, topLeft.y() + int(widgets::CorrectionPopover::kCornerRadius) + 2,
                        int(widgets::CorrectionPopover::kPadding) - 5,
                        int(bubble.height() - 2 * widgets::CorrectionPopover::kCornerRadius) - 4);
    ASSERT_GE(padding.height(), 2 * StripedDocument::kStripe) << "the bubble spans black and white lines";
    QTest::qWait(300);
    double through = -1;
    for (int reading = 0; reading < 3; ++reading) {
        through = std::max(through, contrastOverLines(padding));
        QTest::qWait(50);
    }
    platform::AppearanceValue::shared().setForced(std::nullopt);
    EXPECT_GE(through, 1);
    EXPECT_LE(through, 1.1) << "the document's lines read through the popover";
    compositor.terminate();
    compositor.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Appearances, PanelOverADocumentTest,
                         ::testing::Values(platform::Appearance::light, platform::Appearance::dark),
                         [](const ::testing::TestParamInfo<platform::Appearance>& info) {
                             return std::string(info.param == platform::Appearance::dark ? "Dark" : "Light");
                         });

namespace {

// Two monitors on the test display, made as a user's `xrandr --setmonitor` makes them, nothing
// restarted: the first keeps the display's output and is the primary one.
struct MonitorLayout {
    const char* name;
    QRect first;
    QRect second;
};

// What went wrong, or nothing.
std::string xrandr(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    if (!process.waitForFinished(kWaitMs))
        return "xrandr did not run (it is installed by scripts/setup)";
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return "xrandr " + arguments.join(QLatin1Char(' ')).toStdString() + ": " +
               QString::fromLocal8Bit(process.readAllStandardError()).toStdString();
    return {};
}

// Pixels and millimetres at 96 dots per inch, as `--setmonitor` takes them.
QString monitorGeometry(const QRect& rect) {
    const auto millimetres = [](int pixels) { return qRound(pixels * 25.4 / 96); };
    return QStringLiteral("%1/%2x%3/%4+%5+%6")
        .arg(rect.width())
        .arg(millimetres(rect.width()))
        .arg(rect.height())
        .arg(millimetres(rect.height()))
        .arg(rect.x())
        .arg(rect.y());
}

std::string qtScreens() {
    QStringList described;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        described << QStringLiteral("%1%2,%3 %4x%5")
                         .arg(screen == QGuiApplication::primaryScreen() ? QStringLiteral("*") : QString())
                         .arg(g.x())
                         .arg(g.y())
                         .arg(g.width())
                         .arg(g.height());
    }
    return described.join(QStringLiteral("; ")).toStdString();
}

bool qtScreensAre(const QList<QRect>& expected) {
    QList<QRect> geometries;
    for (const QScreen* screen : QGuiApplication::screens())
        geometries << screen->geometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary && primary->geometry() == expected.front() && geometries.size() == expected.size() &&
           std::all_of(expected.begin(), expected.end(), [&](const QRect& rect) { return geometries.contains(rect); });
}

std::string describe(const std::optional<QRect>& rect) {
    if (!rect)
        return "nowhere";
    return std::to_string(rect->x()) + "," + std::to_string(rect->y()) + " " + std::to_string(rect->width()) + "x" +
           std::to_string(rect->height());
}

const char* const kFirstMonitor = "vontel-first";
const char* const kSecondMonitor = "vontel-second";

class PanelOnARemovedMonitorTest : public PopupWindowX11Test, public ::testing::WithParamInterface<MonitorLayout> {
protected:
    void TearDown() override {
        PopupWindowX11Test::TearDown();
        xrandr({QStringLiteral("--delmonitor"), QLatin1String(kSecondMonitor)});
        xrandr({QStringLiteral("--delmonitor"), QLatin1String(kFirstMonitor)});
        // The display's own monitor again, for the tests after this one.
        EXPECT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, kWaitMs)) << qtScreens();
    }
};

} // namespace

// The program, not the window manager, moves the panel off a monitor that goes away: wholly onto
// the remaining one, as near to its selection as that allows, and remembers nothing of it as the
// user's move.
TEST_P(PanelOnARemovedMonitorTest, ThePanelMovesWhollyOntoTheRemainingMonitorNearItsSelection) {
    const MonitorLayout& layout = GetParam();
    ASSERT_EQ(xrandr({QStringLiteral("--setmonitor"), QLatin1String(kFirstMonitor), monitorGeometry(layout.first),
                      QStringLiteral("screen")}),
              "");
    ASSERT_EQ(xrandr({QStringLiteral("--setmonitor"), QLatin1String(kSecondMonitor), monitorGeometry(layout.second),
                      QStringLiteral("none")}),
              "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qtScreensAre({layout.first, layout.second}); }, kWaitMs)) << qtScreens();

    // A selection near the top right corner of the second monitor.
    const QRect selection(layout.second.right() - 240, layout.second.top() + 160, 160, 20);
    window->show(platform::toBottomLeft(platform::TopLeftRect{double(selection.x()), double(selection.y()),
                                                              double(selection.width()), double(selection.height())},
                                        layout.first.height()));
    ASSERT_TRUE(waitForActivePanel());
    const xcb_window_t panelWindow = xid(window->panel());
    std::optional<QRect> shown;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown = stack.rootGeometry(panelWindow);
            return shown && layout.second.contains(*shown) && shown->top() > selection.bottom();
        },
        kWaitMs))
        << "panel at " << describe(shown);

    ASSERT_EQ(xrandr({QStringLiteral("--delmonitor"), QLatin1String(kSecondMonitor)}), "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qtScreensAre({layout.first}); }, kWaitMs)) << qtScreens();
    std::optional<QRect> moved;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            moved = stack.rootGeometry(panelWindow);
            return moved && layout.first.contains(*moved);
        },
        kWaitMs))
        << "panel at " << describe(moved) << " after it was at " << describe(shown);
    ASSERT_TRUE(moved);
    // Against the remaining monitor's edge on the selection's side, the margin kept, at the same height.
    EXPECT_EQ(moved->right(), layout.first.right() - 8);
    EXPECT_EQ(moved->top(), shown->top());
    EXPECT_EQ(moved->size(), shown->size());
    QCoreApplication::processEvents();
    EXPECT_FALSE(UserDefaults::open()->contains(QLatin1String(PopupWindow::kTopLeftXKey)));
}

INSTANTIATE_TEST_SUITE_P(Layouts, PanelOnARemovedMonitorTest,
                         ::testing::Values(MonitorLayout{"SideBySide", {0, 0, 960, 1080}, {960, 0, 960, 1080}},
                                           MonitorLayout{"PortraitBesidePrimary", {0, 0, 1200, 900},
                                                         {1200, 0, 720, 1080}}),
                         [](const ::testing::TestParamInfo<MonitorLayout>& info) { return std::string(info.param.name); });
