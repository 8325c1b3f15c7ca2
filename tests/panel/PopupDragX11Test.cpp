// Moving the panel by its background on the real X display with a window manager: a drag moves it
// as far as the pointer went while the button was down, and a press released at once (a touchpad's
// tap) moves nothing, however the pointer goes on afterwards.
#include "PopupViewFixture.h"

#include "panel/content/PopupLayout.h"
#include "panel/content/SubmitButton.h"
#include "widgets/corrections/CorrectionPopover.h"
#include "widgets/corrections/SegmentedTextView.h"

#include "XTestPointer.h"

#include <QTest>
#include <QWindow>

#include <functional>

using namespace vontel;
using namespace vontel::test;
using Mode = panel::ToolPanelModel::Mode;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QPoint& point, std::ostream* os) { *os << "(" << point.x() << ", " << point.y() << ")"; }
QT_END_NAMESPACE

namespace {

constexpr int kWaitMs = 10000;

class PopupDragX11Test : public PopupViewFixture {
protected:
    void TearDown() override {
        window.reset();
        PopupViewFixture::TearDown();
    }

    // The grammar panel with its answer, active on the display.
    void showAnswer() {
        configure(Kind::gemini);
        model().activate(Mode::grammar, QStringLiteral("She go to school every day."), true);
        window = makePopupWindow(440, content);
        window->show(std::nullopt);
        ASSERT_TRUE(content);
        ASSERT_TRUE(QTest::qWaitFor([this] { return window->panel() && window->panel()->isActiveWindow(); }, kWaitMs));
        content->submitButton()->click();
        answerGrammar(corrected(QStringLiteral("She goes to school every day."), QStringLiteral("go"),
                                QStringLiteral("goes")));
        ASSERT_TRUE(QTest::qWaitFor([this] { return content->findChild<widgets::SegmentedTextView*>(); }, kWaitMs));
        settle();
        QTest::qWait(300);
    }

    QPoint panelPosition() {
        int x = 0;
        int y = 0;
        pointer.rootPosition(xcb_window_t(window->panel()->windowHandle()->winId()), x, y);
        return {x, y};
    }

    // Waits until the panel stands still for a while; returns where.
    QPoint settledPosition() {
        QPoint last = panelPosition();
        for (int still = 0, waited = 0; still < 5 && waited < 60; ++waited) {
            QTest::qWait(50);
            const QPoint now = panelPosition();
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return last;
    }

    XTestPointer pointer;
    panel::PopupView* content = nullptr;
    std::unique_ptr<panel::PopupWindow> window;
};

struct Place {
    const char* name;
    std::function<QPoint(panel::PopupView&)> point;
};

const std::vector<Place>& places() {
    static const std::vector<Place> all{
        {"the answer's text",
         [](panel::PopupView& view) {
             auto* text = view.findChild<widgets::SegmentedTextView*>();
             return text->mapToGlobal(QPoint(6, text->height() / 2));
         }},
        {"the title row",
         [](panel::PopupView& view) {
             return view.mapToGlobal(QPoint(view.width() / 2, int(panel::PopupLayout::kHeaderHeight / 2)));
         }},
    };
    return all;
}

} // namespace

TEST_F(PopupDragX11Test, APressReleasedAtOnceLeavesThePanelWhereItWas) {
    ASSERT_TRUE(pointer.isValid());
    ASSERT_NO_FATAL_FAILURE(showAnswer());
    for (const Place& place : places()) {
        SCOPED_TRACE(place.name);
        const QPoint before = settledPosition();
        const QPoint at = place.point(*content);
        pointer.click(at.x(), at.y());
        QTest::qWait(200);
        // The pointer goes on with no button down, up and over: the panel stays.
        for (int step = 1; step <= 6; ++step) {
            pointer.move(at.x() + 25 * step, at.y() - 20 * step);
            QTest::qWait(40);
        }
        EXPECT_EQ(settledPosition(), before);
        // And it is still the panel's to take the next press.
        pointer.move(at.x(), at.y());
        QTest::qWait(100);
    }
}

TEST_F(PopupDragX11Test, ADragMovesThePanelAsFarAsThePointerWentWithTheButtonDown) {
    ASSERT_TRUE(pointer.isValid());
    ASSERT_NO_FATAL_FAILURE(showAnswer());
    const QPoint before = settledPosition();
    const QPoint at = places()[1].point(*content);
    pointer.move(at.x(), at.y());
    pointer.press(1);
    QTest::qWait(150);
    for (int step = 1; step <= 4; ++step) {
        pointer.move(at.x() + 20 * step, at.y() + 15 * step);
        QTest::qWait(50);
    }
    pointer.release(1);
    QTest::qWait(200);
    pointer.move(at.x() + 200, at.y() + 160);
    const QPoint after = settledPosition();
    EXPECT_EQ(after - before, QPoint(80, 60));
}
