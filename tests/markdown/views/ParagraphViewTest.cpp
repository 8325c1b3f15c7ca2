/*
 * Drives ParagraphView and its neighbours through a hand-set clock and checks what they paint,
 * measure, copy, open and announce. The fixture owns the clock and the context that the views
 * point to, so a test moves time itself and then looks at fade strengths or at pixels rendered
 * into an image. Several tests produce the same state twice, once on a view or document that has a
 * past and once on a new one, and ask for equal results. Tests of repainting also run the real
 * event loop, because frames come from a timer there while the fades read the hand-set clock.
 * Language and appearance are set for the whole process, so the tests that set them restore them.
 * The last groups test line breaking around formulas and citations, appending to a document, and
 * the Chinese forms of fonts.
 */
#include "ChineseForms.h"
#include "core/Localization.h"
#include "ViewTestSupport.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/transition/FadeInTextView.h"
#include "markdown/ui/AnimationClock.h"
#include "markdown/ui/FrameTick.h"
#include "markdown/ui/LinkOpener.h"
#include "markdown/ui/MarkdownContext.h"
#include "markdown/ui/MarkdownController.h"
#include "markdown/ui/blocks/BlockQuoteView.h"
#include "markdown/ui/blocks/ListViews.h"
#include "markdown/ui/paragraph/ParagraphDocument.h"
#include "markdown/ui/paragraph/CjkFonts.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "markdown/style/Typography.h"
#include "platform/Appearance.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPaintEvent>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

// Gives the whole text one run of attributes. Without a colour the foreground attribute stays
// unset, which is not the same as setting black: tests that measure ink strength pass a colour
// explicitly.
AttributedString plain(const QString& text, std::optional<QColor> color = std::nullopt) {
    TextAttributes attributes;
    attributes.font = MarkdownRenderConfig::defaultParagraphStyle().textFonts.normal;
    if (color)
        attributes.foregroundColor = Color(*color);
    return AttributedString(text, attributes);
}

// A view drawn over white, and the darkest ink over the characters from `from` on (`length` of them),
// with whether that ink leans red.
struct Drawn {
    // The view is held by reference and asked for character positions when ink() runs, while the
    // image was taken at construction. The view must therefore outlive this object and keep its
    // layout until the last call of ink().
    const ParagraphView& view;
    QImage image;

    // The image has one pixel for each unit of the view's size, so a rectangle from
    // characterRect() can index its pixels without scaling. A new QImage has undefined pixels,
    // hence the white fill before rendering.
    explicit Drawn(ParagraphView& shown) : view(shown), image(shown.size(), QImage::Format_ARGB32) {
        image.fill(Qt::white);
        shown.render(&image);
    }

    // Searches the rectangle that spans the given characters for the pixel with the least green. A
    // blank area gives {255, false}. The characters should stand on one line: the united box of a
    // word broken over two lines would take in other words as well.
    std::pair<int, bool> ink(qsizetype from, qsizetype length) const {
        QRectF box = view.characterRect(from);
        for (qsizetype i = 1; i < length; ++i)
            box = box.united(view.characterRect(from + i));
        int darkest = 255;
        bool reddish = false;
        for (int y = int(box.top()); y < int(box.bottom()); ++y) {
            for (int x = int(box.left()); x < int(box.right()); ++x) {
                const QRgb pixel = image.pixel(x, y);
                // Green serves as the measure of darkness because black and the red (220, 0, 0)
                // both have none, so at equal strength both read the same. At half strength over
                // white that red gives about (237, 127, 127): darkness 127, and red leads green by
                // 110, well over the 40 that counts as reddish.
                if (qGreen(pixel) < darkest) {
                    darkest = qGreen(pixel);
                    reddish = qRed(pixel) > qGreen(pixel) + 40;
                }
            }
        }
        return {darkest, reddish};
    }
};

// Each test gets its own clock, context and list of opened addresses. Views take the address of
// the context, so a test that changes m_context.config afterwards changes what its existing views
// read. Views are locals of the tests and are gone before these members are.
class ParagraphViewTest : public ::testing::Test {
protected:
    ParagraphViewTest() {
        m_context.config = viewConfig(true);
        m_context.clock = &m_clock;
        // Links that a view decides to open land in a list instead of a browser, so a test can
        // compare exactly which ones got through and in which order.
        m_context.openUrl = [this](const QUrl& url) { m_opened.append(url); };
    }

    // A paragraph shown offscreen at a width, laid out at the height it asks for.
    std::unique_ptr<ParagraphView> shownParagraph(const AttributedString& text, int width = 400) {
        auto view = std::make_unique<ParagraphView>(&m_context);
        view->setParagraphContents(text, 5, false);
        view->resize(width, view->heightForWidth(width));
        view->show();
        return view;
    }

    // Declared before the context, which keeps its address, so the clock is destroyed after it.
    ManualAnimationClock m_clock;
    MarkdownContext m_context;
    QList<QUrl> m_opened;
};

}  // namespace

// What a fading paragraph paints: words shown before at full strength, words arriving together
// at their fade's strength in their own colours, words not yet begun not at all.
TEST_F(ParagraphViewTest, FadingWordsArePaintedAtTheirOwnStrengthAndColour) {
    // Builds three batches in one view: "shown " without animation, three words at time 10 and "
    // later" at time 20. The clock is then turned back to 10.2, where the first batch is solid,
    // the second is partway and the third has not begun, so a single image holds all three states.
    const QColor red(220, 0, 0);
    AttributedString text = plain(QStringLiteral("shown "));
    ParagraphView view(&m_context);
    view.setParagraphContents(text, std::nullopt, false);
    m_clock.set(10);
    text.append(plain(QStringLiteral("inkwell "), Qt::black));
    text.append(plain(QStringLiteral("redwood "), red));
    text.append(plain(QStringLiteral("mmmm"), Qt::black));
    view.setParagraphContents(text, std::nullopt, true);
    m_clock.set(20);
    text.append(plain(QStringLiteral(" later")));
    view.setParagraphContents(text, std::nullopt, true);
    // Turning the clock back works because a fade's strength follows from its start time and the
    // current time, not from the number of frames drawn.
    m_clock.set(10.2);
    view.resize(600, view.heightForWidth(600));

    const Drawn midway(view);
    const auto ink = [&](qsizetype from, qsizetype length) { return midway.ink(from, length); };
    EXPECT_LT(ink(0, 5).first, 40) << "shown before: full strength";
    // Offsets into "shown inkwell redwood mmmm later": the words start at 6, 14, 22 and 27, with
    // spaces at 5, 13, 21 and 26.
    const struct {
        qsizetype start;
        qsizetype length;
        bool red;
    } arriving[] = {{6, 7, false}, {14, 7, true}, {22, 4, false}};
    for (const auto& word : arriving) {
        SCOPED_TRACE(word.start);
        const double alpha = view.fadeAlphaAt(word.start);
        // The bounds make sure the word is really partway. Close to 0 or 1 the ink test below
        // could pass on a view that ignores fades, and a very faint red could not lead green by
        // 40.
        ASSERT_GT(alpha, 0.1);
        ASSERT_LT(alpha, 0.9);
        const auto [darkest, reddish] = ink(word.start, word.length);
        // Ink without green at strength alpha over white leaves 255 * (1 - alpha) of the green
        // channel. At alpha 0.5 that is 127.5, so a darkest value from 88 to 167 passes.
        EXPECT_NEAR(darkest, 255 * (1 - alpha), 40) << "at the fade's strength";
        EXPECT_EQ(reddish, word.red) << "in its own colour";
    }
    ASSERT_EQ(view.fadeAlphaAt(27), 0);
    EXPECT_GT(ink(27, 5).first, 230) << "not yet begun";

    // A sentence arriving at once: every word of it is still fading a third of the way through.
    const QString start = QStringLiteral("The translation arrives word by word,");
    const QString more = QStringLiteral(" and the words that just arrived fade in from clear to solid.");
    // Time starts again from 0 for a second view. The first view keeps its fades, which start at
    // 10 and 20, and is drawn again further down.
    m_clock.set(0);
    ParagraphView sentence(&m_context);
    sentence.setParagraphContents(paragraph(start, m_context.config), std::nullopt, false);
    sentence.setParagraphContents(paragraph(start + more, m_context.config), std::nullopt, true);
    m_clock.set(0.2);
    sentence.resize(600, sentence.heightForWidth(600));
    const Drawn thirdOfTheWay(sentence);
    // The added part begins with a space, so the check starts one character after the join. Each
    // letter is measured alone, so one word drawn solid among fading ones cannot hide in an
    // average.
    for (qsizetype position = start.size() + 1; position < start.size() + more.size(); ++position) {
        if (more.at(position - start.size()).isSpace())
            continue;
        EXPECT_GT(thirdOfTheWay.ink(position, 1).first, 60)
            << "character " << position << " drawn at full strength while it fades";
    }

    // Before any has begun, none shows, however many stand side by side.
    m_clock.set(9.5);
    const Drawn early(view);
    EXPECT_LT(early.ink(0, 5).first, 40);
    for (qsizetype start : {6, 14, 22, 27}) {
        SCOPED_TRACE(start);
        EXPECT_GT(early.ink(start, 4).first, 230) << "not yet begun";
    }
}

// The space and the word after it fade as separate ranges: "one two" grown from "one" gives {3, 1}
// for the space and {4, 3} for "two", the second starting 0.05 s later. Each part of the growth
// thus has its own start time, and the view counts as animating until the last one has ended.
TEST_F(ParagraphViewTest, AppendedWordsFadeInStaggeredAndEndFullyOpaque) {
    ParagraphView view(&m_context);
    view.setParagraphContents(plain(QStringLiteral("one")), std::nullopt, false);
    m_clock.set(10);
    view.setParagraphContents(plain(QStringLiteral("one two")), std::nullopt, true);

    const auto& fades = view.activeAnimations();
    ASSERT_EQ(fades.size(), 2u);
    EXPECT_EQ(fades[0].range, (TextRange{3, 1}));
    EXPECT_EQ(fades[1].range, (TextRange{4, 3}));
    EXPECT_DOUBLE_EQ(fades[0].startTime, 10.0);
    EXPECT_DOUBLE_EQ(fades[1].startTime, 10.05);
    EXPECT_DOUBLE_EQ(fades[1].duration, 0.5);
    EXPECT_TRUE(view.isAnimating());

    EXPECT_EQ(view.fadeAlphaAt(0), 1.0) << "the old text does not fade";
    EXPECT_EQ(view.fadeAlphaAt(4), 0.0) << "the second word has not started";
    // The second fade starts at 10.05 and lasts 0.5 s, so at 10.30 it is half done, and the curve
    // gives 0.5375 at 0.5.
    m_clock.set(10.05 + 0.25);
    EXPECT_NEAR(view.fadeAlphaAt(4), 0.5375, 1e-9);

    // The second fade ends at 10.05 + 0.5 = 10.55, so 10.56 is just past the end of both. The
    // finished fades leave the list when updateFadeAnimation() runs, which the test calls itself
    // instead of waiting for a frame.
    m_clock.set(10.56);
    view.updateFadeAnimation();
    EXPECT_TRUE(view.activeAnimations().empty());
    EXPECT_FALSE(view.isAnimating());
    EXPECT_EQ(view.fadeAlphaAt(4), 1.0);
}

// Where each fading word stands is kept from frame to frame: a view drawn on earlier frames and
// then narrowed, or grown by more words, draws what a view drawn for the first time draws.
TEST_F(ParagraphViewTest, FadingWordsAreDrawnWhereTheyStandAfterANarrowingOrMoreWords) {
    // The frames after the narrowing and after the growth.
    const auto frames = [&](ParagraphView& view, bool drawnBefore) {
        AttributedString text = plain(QStringLiteral("shown "));
        view.setParagraphContents(text, std::nullopt, false);
        m_clock.set(10);
        text.append(plain(QStringLiteral("inkwell redwood mmmm and a few more words that wrap when narrow")));
        view.setParagraphContents(text, std::nullopt, true);
        view.resize(500, view.heightForWidth(500));
        m_clock.set(10.2);
        // This image is thrown away; drawing it gives the view an earlier frame from which to keep
        // word positions at the old width of 500. The braces are needed: Drawn(view); would
        // declare a new variable called view.
        if (drawnBefore)
            Drawn{view};
        // At 160 the words wrap onto other lines, so positions kept from the frame at 500 would
        // put them in the wrong place.
        view.resize(160, view.heightForWidth(160));
        m_clock.set(10.25);
        std::vector<QImage> shown{Drawn(view).image};
        text.append(plain(QStringLiteral(" then these")));
        view.setParagraphContents(text, std::nullopt, true);
        view.resize(160, view.heightForWidth(160));
        m_clock.set(10.3);
        shown.push_back(Drawn(view).image);
        return shown;
    };
    ParagraphView drawnOnEveryFrame(&m_context);
    ParagraphView drawnOnlyNow(&m_context);
    // Both runs end with the same text, width and time. The one difference is the extra frame at
    // 10.2, so unequal images mean that something kept from that frame reached a later one.
    const std::vector<QImage> kept = frames(drawnOnEveryFrame, true);
    const std::vector<QImage> fresh = frames(drawnOnlyNow, false);
    for (size_t i = 0; i < kept.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(kept[i].size(), fresh[i].size());
        EXPECT_TRUE(kept[i] == fresh[i]);
    }
}

// A fading view keeps its text drawn from frame to frame; whatever changes what the text looks
// like must show on the next frame, as it does on a view drawn for the first time.
TEST_F(ParagraphViewTest, AFadingViewDrawsEveryChangeOnItsNextFrame) {
    const QString words = QStringLiteral("A new paragraph fading in while more of it arrives");
    struct Case {
        const char* name;
        std::function<void(ParagraphView&)> change;
    };
    const Case cases[] = {
        {"more words",
         [&](ParagraphView& view) {
             view.setParagraphContents(plain(words + QStringLiteral(" and then some more")), std::nullopt, true);
         }},
        {"a selection", [](ParagraphView& view) { view.select(2, 9); }},
        {"a narrower width", [](ParagraphView& view) { view.resize(180, view.heightForWidth(180)); }},
        {"the dark appearance",
         [](ParagraphView&) { vontel::platform::AppearanceValue::shared().setForced(vontel::platform::Appearance::dark); }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto frames = [&](bool drawnBefore) {
            vontel::platform::AppearanceValue::shared().setForced(vontel::platform::Appearance::light);
            m_clock.set(10);
            ParagraphView view(&m_context);
            // setContents() on a new view starts a fade of the whole view, and the animated growth
            // after it adds fades for the new word, so both kinds run together when the change
            // comes.
            view.setContents(plain(words), std::nullopt);
            view.setParagraphContents(plain(words + QStringLiteral(" still")), std::nullopt, true);
            view.resize(400, view.heightForWidth(400));
            m_clock.set(10.15);
            if (drawnBefore)
                Drawn{view};
            test.change(view);
            m_clock.set(10.2);
            // Confirms that the whole-view fade is still running at 10.2, since a finished one
            // would no longer test what is kept between frames. EXPECT is used because the ASSERT
            // macros return without a value and cannot stand in a lambda that returns an image.
            EXPECT_GT(view.viewOpacity(), 0.05);
            EXPECT_LT(view.viewOpacity(), 0.95);
            return Drawn(view).image;
        };
        const QImage kept = frames(true);
        const QImage fresh = frames(false);
        ASSERT_EQ(kept.size(), fresh.size());
        EXPECT_TRUE(kept == fresh);
    }
    // The forced appearance belongs to the whole process, so it is released for the tests that
    // follow.
    vontel::platform::AppearanceValue::shared().setForced(std::nullopt);
}

// Pins the curve itself; other tests build on its midpoint, 0.5375. The end must be exactly 1,
// because finished words are compared with 1.0 without a tolerance.
TEST_F(ParagraphViewTest, TheFadeCurvePassesItsWorkedValues) {
    EXPECT_NEAR(ParagraphView::fadeCurve(0.25), 0.1984375, 1e-12);
    EXPECT_NEAR(ParagraphView::fadeCurve(0.5), 0.5375, 1e-12);
    EXPECT_NEAR(ParagraphView::fadeCurve(0.75), 0.8578125, 1e-12);
    EXPECT_EQ(ParagraphView::fadeCurve(1), 1.0);
}

// Position 2 is the "b" of "a b", whose fade starts 0.05 s after that of the space. At 0.30 s it
// is half done, so the alpha should be 128/255 * 0.5375, about 0.270. A fade that replaced the
// alpha would give 0.5375, and would end at 1 instead of about 0.502.
TEST_F(ParagraphViewTest, AFadeScalesATranslucentColourInsteadOfReplacingItsAlpha) {
    const QColor translucent(200, 40, 40, 128);
    ParagraphView view(&m_context);
    view.setParagraphContents(plain(QStringLiteral("a"), translucent), std::nullopt, false);
    view.setParagraphContents(plain(QStringLiteral("a b"), translucent), std::nullopt, true);

    m_clock.advance(0.05 + 0.25);
    EXPECT_NEAR(view.displayedColorAt(2).alphaF(), translucent.alphaF() * 0.5375, 1e-3);
    m_clock.advance(1);
    view.updateFadeAnimation();
    EXPECT_NEAR(view.displayedColorAt(2).alphaF(), translucent.alphaF(), 1e-3)
        << "a finished fade leaves the colour's own alpha";
}

// Word fades belong to a text that got longer by an animated update. An update that shortens the
// text, changes just its spacing or asks for no animation drops the running fades and shows the
// text solid straight away.
TEST_F(ParagraphViewTest, UpdatesThatDoNotGrowEndEveryFadeAtOnce) {
    struct Case {
        const char* name;
        QString next;
        std::optional<qreal> lineSpacing;
        bool animated;
    };
    // Each row starts from "one" growing to "one two" with no line spacing set. The second row
    // repeats that text with spacing 5, so the spacing is all that differs; the third grows the
    // text but passes false for animation.
    const Case cases[] = {
        {"shrinking", QStringLiteral("one"), std::nullopt, true},
        {"line spacing alone", QStringLiteral("one two"), 5, true},
        {"growth without animation", QStringLiteral("one two three"), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParagraphView view(&m_context);
        view.setParagraphContents(plain(QStringLiteral("one")), std::nullopt, false);
        view.setParagraphContents(plain(QStringLiteral("one two")), std::nullopt, true);
        ASSERT_FALSE(view.activeAnimations().empty());
        view.setParagraphContents(plain(c.next), c.lineSpacing, c.animated);
        EXPECT_TRUE(view.activeAnimations().empty());
        EXPECT_FALSE(view.isAnimating());
        // In "one two" position 5 is the "w", which was fading before the update. After shrinking
        // to "one" it lies beyond the end, where the strength must still read as 1.
        EXPECT_EQ(view.fadeAlphaAt(5), 1.0);
    }
}

// Repeating the same text and spacing must be told apart from the updates that end fades.
// Otherwise a caller that sets its contents again without a change would cut the fade short.
TEST_F(ParagraphViewTest, AnEqualTextLeavesRunningFadesAlone) {
    ParagraphView view(&m_context);
    view.setParagraphContents(plain(QStringLiteral("one")), std::nullopt, false);
    view.setParagraphContents(plain(QStringLiteral("one two")), std::nullopt, true);
    const auto before = view.activeAnimations().size();
    view.setParagraphContents(plain(QStringLiteral("one two")), std::nullopt, true);
    EXPECT_EQ(view.activeAnimations().size(), before);
    EXPECT_TRUE(view.isAnimating());
}

// Covers both ways a paragraph can fade: growth while shown, which would fade by word, and the
// first contents of a new view, which would fade the whole view.
TEST_F(ParagraphViewTest, NothingFadesWhenTheConfigurationTurnsAnimationOff) {
    m_context.config = viewConfig(false);
    auto view = shownParagraph(plain(QStringLiteral("one")));
    view->setContents(plain(QStringLiteral("one two three")), 5);
    EXPECT_TRUE(view->activeAnimations().empty());
    EXPECT_FALSE(view->isAnimating());

    ParagraphView fresh(&m_context);
    fresh.setContents(plain(QStringLiteral("new")), 5);
    EXPECT_EQ(fresh.viewOpacity(), 1.0) << "a new paragraph shows at once";
    EXPECT_FALSE(fresh.isAnimating());
}

// setContents() picks the kind of fade by itself. The first contents fade through the view's
// opacity, from 0 at the moment they are set to 1 after kViewFadeDuration. Growth fades by word
// when the view is shown, giving two fades for " two", and not at all by word when it is hidden.
TEST_F(ParagraphViewTest, WithAnimationANewParagraphFadesInWholeAndGrowthWhileShownFadesByWord) {
    ParagraphView fresh(&m_context);
    fresh.setContents(plain(QStringLiteral("new")), 5);
    EXPECT_EQ(fresh.viewOpacity(), 0.0);
    m_clock.advance(ParagraphView::kViewFadeDuration);
    fresh.updateFadeAnimation();
    EXPECT_EQ(fresh.viewOpacity(), 1.0);
    EXPECT_FALSE(fresh.isAnimating());

    ParagraphView hidden(&m_context);
    hidden.setContents(plain(QStringLiteral("one")), 5);
    hidden.setContents(plain(QStringLiteral("one two")), 5);
    EXPECT_TRUE(hidden.activeAnimations().empty()) << "a paragraph that is not shown does not fade by word";

    auto shown = shownParagraph(plain(QStringLiteral("one")));
    shown->setContents(plain(QStringLiteral("one two")), 5);
    EXPECT_EQ(shown->activeAnimations().size(), 2u);
}

// Records the areas a widget repaints.
class PaintRecorder : public QObject {
public:
    QList<QRect> areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            areas.append(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

// Two clocks are at work: the fades read the hand-set clock, while frames and repaints need the
// event loop. Each step therefore moves the first and then waits a little for the second.
TEST_F(ParagraphViewTest, FadeFramesRepaintOnlyTheLinesOfFadingWordsAndEndWhenAllIsOpaque) {
    const QString first = QStringLiteral(
        "The first lines of a long answer stay as they are while the words that arrive after them fade in, "
        "so a frame of the fade has nothing to repaint up here.");
    QWidget window;
    window.resize(400, 400);
    auto* view = new ParagraphView(&m_context, &window);
    const auto place = [&] { view->setGeometry(0, 0, 400, view->heightForWidth(400)); };
    view->setContents(plain(first), 5);
    place();
    window.show();
    // Lets the first paragraph's own whole-view fade finish. If it were still running, repaints of
    // the upper lines would be right and the test could tell nothing from them.
    m_clock.advance(1);
    // The fade ends at its next frame, which a loaded machine may bring late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->isAnimating(); }, 5000));

    view->setContents(plain(first + QStringLiteral(" Then more words arrive")), 5);
    place();
    ASSERT_TRUE(view->isAnimating());
    // The repaint caused by the new contents and the new height may cover the whole view. It is
    // let through before the recorder is installed, so that just fade frames are recorded.
    QTest::qWait(30);
    PaintRecorder recorder;
    view->installEventFilter(&recorder);
    // The added text begins with a space, so first.size() + 1 is the "T" of "Then". The 8 pixels
    // allowed above its line further down leave room for a repaint area slightly taller than the
    // character's box.
    const qreal fadingLine = view->characterRect(first.size() + 1).top();
    ASSERT_GT(fadingLine, 20) << "the new words start below the first lines";
    // Ten steps of 0.03 s come to 0.3 s, less than the 0.5 s one word takes, so the last words are
    // still fading when the loop ends.
    for (int frame = 0; frame < 10; ++frame) {
        m_clock.advance(0.03);
        QTest::qWait(20);
    }
    ASSERT_FALSE(recorder.areas.isEmpty()) << "fade frames repaint";
    for (const QRect& area : recorder.areas)
        EXPECT_GE(area.top(), fadingLine - 8) << "a frame repainted the lines above the fading words";

    m_clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->isAnimating(); }, 5000));
    // The last frame's repaint.
    QTest::qWait(50);
    recorder.areas.clear();
    QTest::qWait(50);
    EXPECT_TRUE(recorder.areas.isEmpty()) << "nothing repaints once every word is opaque";
}

// Counts the repaints a window is asked for, whether or not they paint anything.
class UpdateRequestCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::UpdateRequest;
        return false;
    }
};

// Each frame a window is asked to repaint walks all its views; a view fading where its parents
// clip it away (below the fold of a long answer) must not ask, nor keep the frame timer running,
// until it comes into view.
TEST_F(ParagraphViewTest, FadesOutOfViewAskForNoFramesUntilTheyComeIntoView) {
    struct Case {
        const char* name;
        // Builds the view in `parent` and starts its fade once shown.
        std::function<QWidget*(QWidget* parent)> build;
        // The paragraph exists from the start and fades by growing. The other three are created
        // here, inside a plain widget made by build, because their fade begins as they appear. The
        // parent widget owns them in each case.
        std::function<void(QWidget* view)> start;
    };
    const QString words = QStringLiteral("Words that fade in one after another");
    // A view that arrives in a shown answer, fading in.
    const auto arrive = [](QWidget* view) {
        view->setGeometry(0, 0, 300, 20);
        view->show();
    };
    const std::vector<Case> cases{
        {"a growing paragraph",
         [&](QWidget* parent) {
             auto* view = new ParagraphView(&m_context, parent);
             view->setContents(plain(words), 5);
             return view;
         },
         [&](QWidget* view) {
             static_cast<ParagraphView*>(view)->setContents(plain(words + QStringLiteral(" and then some more")), 5);
         }},
        {"a list marker", [&](QWidget* parent) { return new QWidget(parent); },
         [&](QWidget* view) { arrive(new ListMarkerView(m_context, view)); }},
        {"a rule", [&](QWidget* parent) { return new QWidget(parent); },
         [&](QWidget* view) { arrive(new ThematicBreakView(m_context, view)); }},
        {"a table cell's text", [&](QWidget* parent) { return new QWidget(parent); },
         [&](QWidget* view) {
             auto* cell = new FadeInTextView(m_context, view);
             TextAttributes attributes;
             attributes.font = MarkdownRenderConfig::defaultTableStyle().textFonts.normal;
             cell->setText(AttributedString(words, attributes), MarkdownRenderConfig::defaultTableStyle().regularTextColor);
             // Set before the cell is shown by arrive(), so the fade is already on when the cell
             // appears.
             cell->setFadesIn(true);
             arrive(cell);
         }},
    };
    for (const Case& test : cases) {
        for (const bool inView : {true, false}) {
            SCOPED_TRACE(std::string(test.name) + (inView ? " in view" : " out of view"));
            QWidget window;
            window.resize(400, 200);
            // The part of a long answer that shows; the view lies in it or below it.
            auto* shown = new QWidget(&window);
            shown->setGeometry(0, 0, 400, 200);
            auto* content = new QWidget(shown);
            content->setGeometry(0, 0, 400, 1000);
            QWidget* view = test.build(content);
            view->setGeometry(0, inView ? 20 : 600, 400, 60);
            window.show();
            // Ends the paragraph's first whole-view fade before counting begins; the other kinds
            // have nothing fading yet.
            m_clock.advance(1);
            QTest::qWait(50);
            UpdateRequestCounter counter;
            window.installEventFilter(&counter);
            test.start(view);
            QTest::qWait(20);
            // Starting the fade or creating a child may ask for a repaint of its own. The count
            // starts after that, so it holds just what the fade's frames ask for.
            counter.count = 0;
            for (int frame = 0; frame < 10; ++frame) {
                m_clock.advance(0.03);
                QTest::qWait(20);
            }
            if (inView) {
                EXPECT_GT(counter.count, 0) << "the fade repaints";
            } else {
                EXPECT_EQ(counter.count, 0);
                // The frame timer is shared, so this also requires that no fade from an earlier
                // case is left running; each case ends with the same check.
                EXPECT_FALSE(FrameTick::shared().isRunning()) << "a fade out of view wakes no frame";
                // Moves the view into the visible part 0.3 s after its fade started. The count is
                // cleared after the wait so that the move's own repaint is left out, and the five
                // further steps reach 0.45 s.
                view->move(0, 20);
                QTest::qWait(20);
                counter.count = 0;
                for (int frame = 0; frame < 5; ++frame) {
                    m_clock.advance(0.03);
                    QTest::qWait(20);
                }
                EXPECT_GT(counter.count, 0) << "coming into view, the fade goes on";
            }
            m_clock.advance(1);
            QTest::qWait(50);
            EXPECT_FALSE(FrameTick::shared().isRunning()) << "frames end with the fade";
            window.removeEventFilter(&counter);
        }
    }
}

// Every one of the six words must be found as a link under the mouse, and all six are clicked, yet
// just two addresses may reach openUrl. The check with linkAt() shows that the other four were
// refused and not simply missed by the click.
TEST_F(ParagraphViewTest, OnlyAbsoluteHttpAndHttpsLinksOpen) {
    const AttributedString text = paragraph(QStringLiteral(
        "[web](https://example.com/a) [plain](http://example.com/b) [file](file:///etc/passwd) "
        "[custom](vontel-test://run) [relative](docs/readme.md) [script](javascript:alert(1))"));
    auto view = shownParagraph(text, 900);
    for (const QString& word : {QStringLiteral("web"), QStringLiteral("plain"), QStringLiteral("file"),
                                QStringLiteral("custom"), QStringLiteral("relative"), QStringLiteral("script")}) {
        // One past the start of the word is its second letter, which lies inside the link and not
        // at its edge.
        const qsizetype position = text.string().indexOf(word) + 1;
        ASSERT_TRUE(view->linkAt(view->characterRect(position).center().toPoint())) << qPrintable(word);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, view->characterRect(position).center().toPoint());
    }
    EXPECT_EQ(m_opened, (QList<QUrl>{QUrl(QStringLiteral("https://example.com/a")),
                                     QUrl(QStringLiteral("http://example.com/b"))}));
}

TEST(LinkOpenerTest, AcceptsOnlyAbsoluteWebAddresses) {
    struct Case {
        const char* url;
        bool openable;
    };
    // The refused rows differ in what is wrong: another scheme, no scheme at all, or https without
    // a host. The row in capitals passes because QUrl turns the scheme into lower case.
    const Case cases[] = {
        {"https://example.com/path?q=1", true}, {"HTTP://EXAMPLE.COM", true}, {"file:///etc/passwd", false},
        {"mailto:someone@example.com", false},  {"javascript:alert(1)", false}, {"docs/readme.md", false},
        {"//example.com/x", false},             {"https://", false},            {"ftp://example.com", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(isOpenableLink(QUrl(QString::fromLatin1(c.url))), c.openable);
    }
}

TEST_F(ParagraphViewTest, ADraggedSelectionCopiesThePlainText) {
    const AttributedString text = paragraph(QStringLiteral("Some **bold** and `code` with \\(x^2\\) inside."));
    auto view = shownParagraph(text);
    const QString string = text.string();
    const qsizetype start = string.indexOf(QStringLiteral("bold"));
    const qsizetype end = string.indexOf(QStringLiteral("inside"));
    // One pixel right of a character's left edge and four below its top is inside the character
    // but nearer to its front, so the text cursor falls before it. The selection thus starts with
    // the "b" of "bold" and ends before the "i" of "inside".
    QTest::mousePress(view.get(), Qt::LeftButton, {}, view->characterRect(start).topLeft().toPoint() + QPoint(1, 4));
    QTest::mouseMove(view.get(), view->characterRect(end).topLeft().toPoint() + QPoint(1, 4));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, view->characterRect(end).topLeft().toPoint() + QPoint(1, 4));

    // The selection still contains the character that stands for the formula, and the copied text
    // does not. Dropping it leaves the spaces from both sides, hence the two spaces after "with".
    EXPECT_EQ(view->selectedText(), string.mid(start, end - start));
    view->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("bold and code with  "))
        << "the formula's attachment character stays out of the copy";

    // Selects by method and copies by keyboard shortcut, so that the shortcut must lead to the
    // same plain text as a direct call of copy().
    view->selectAll();
    QTest::keySequence(view.get(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Some bold and code with  inside."));
}

// The caller owns the returned menu. The same view is asked three times while the configuration
// changes, which shows that the menu is put together from the configuration at the time of the
// call.
TEST_F(ParagraphViewTest, TheContextMenuIsStandardOrCopyAndTheHostsItems) {
    ParagraphView standard(&m_context);
    std::unique_ptr<QMenu> menu(standard.createContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy"));
    EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("Select All"));

    // A menu description without groups is different from none at all: Select All goes away and
    // Copy is followed by a separator.
    m_context.config = m_context.config.withTextContextMenu(TextContextMenu{});
    menu.reset(standard.createContextMenu(nullptr));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Copy"));
    EXPECT_TRUE(menu->actions()[1]->isSeparator());

    TextContextMenu custom;
    // The third value of a group decides its place: true puts its items directly into the menu,
    // false puts them in a submenu. Each group is closed by a separator, so the six entries are
    // Copy, separator, Explain, separator, submenu, separator.
    custom.menuGroups = {
        TextContextMenuGroup{std::nullopt, {}, true, {{QStringLiteral("explain"), QStringLiteral("Explain"), {}, {}}}},
        TextContextMenuGroup{std::nullopt, {}, false, {{QStringLiteral("tone"), QStringLiteral("Tone"), {}, {}}}},
    };
    m_context.config = m_context.config.withTextContextMenu(custom);
    menu.reset(standard.createContextMenu(nullptr));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 6);
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Explain"));
    EXPECT_TRUE(actions[3]->isSeparator());
    ASSERT_NE(actions[4]->menu(), nullptr);
    EXPECT_EQ(actions[4]->text(), QString()) << "a submenu without a title";
    EXPECT_EQ(actions[4]->menu()->actions()[0]->text(), QStringLiteral("Tone"));
    EXPECT_TRUE(actions[5]->isSeparator());
}

TEST_F(ParagraphViewTest, TheStandardMenuSpeaksTheInterfaceLanguageOfTheMoment) {
    struct Case {
        const char* language;
        QString copy;
        QString selectAll;
    };
    // One view serves all three languages, so its menu texts must be looked up for each menu and
    // not kept from the time the view was made.
    ParagraphView view(&m_context);
    for (const Case& c : {Case{"zh-Hans", QStringLiteral("复制"), QStringLiteral("全选")},
                          Case{"zh-Hant", QStringLiteral("複製"), QStringLiteral("全選")},
                          Case{"en", QStringLiteral("Copy"), QStringLiteral("Select All")}}) {
        SCOPED_TRACE(c.language);
        vontel::Localization::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(c.language)});
        std::unique_ptr<QMenu> menu(view.createContextMenu(nullptr));
        ASSERT_EQ(menu->actions().size(), 2);
        EXPECT_EQ(menu->actions()[0]->text(), c.copy);
        EXPECT_EQ(menu->actions()[1]->text(), c.selectAll);
    }
    // The language is set for the whole process, so it goes back to its default for the tests that
    // follow.
    vontel::Localization::setPreferredLanguagesForTesting(std::nullopt);
}

// In the text a pill is a single attachment character, which says nothing when read aloud. The
// name puts the pill's label in its place and adds no spaces, so "See", the label and "here" run
// together exactly as given.
TEST_F(ParagraphViewTest, ACitationPillIsReadOutByItsLabel) {
    InlineAttachmentData data;
    data.title = QStringLiteral("Wikipedia");
    data.accessibilityLabel = QStringLiteral("citation: Wikipedia");
    data.url = QUrl(QStringLiteral("https://en.wikipedia.org"));
    AttributedString text = plain(QStringLiteral("See"));
    text.append(AttributedString::fromAttachment(
        InlineCitationAttachment::make(data, MarkdownRenderConfig::defaultConfig().citationConfig)));
    text.append(plain(QStringLiteral("here")));
    ParagraphView view(&m_context);
    view.setParagraphContents(text, std::nullopt, false);
    EXPECT_EQ(view.accessibleName(), QStringLiteral("Seecitation: Wikipediahere"));
    EXPECT_EQ(view.accessibilityLabel(), view.accessibleName());

    ParagraphView plainView(&m_context);
    plainView.setParagraphContents(plain(QStringLiteral("Just text")), std::nullopt, false);
    EXPECT_EQ(plainView.accessibleName(), QStringLiteral("Just text"));
}

TEST_F(ParagraphViewTest, SizesAreCachedPerWidthRoundedToATenth) {
    ParagraphView view(&m_context);
    view.setParagraphContents(plain(QStringLiteral("A paragraph long enough to wrap at a narrow width.")), 5, false);
    // A missing, zero, negative or infinite width gives no size at all, so a caller must check the
    // result before using it.
    for (std::optional<qreal> unusable : {std::optional<qreal>(), std::optional<qreal>(0), std::optional<qreal>(-4),
                                          std::optional<qreal>(qInf())})
        EXPECT_FALSE(view.sizeThatFits(unusable));

    // 299.96 and 300.04 both round to 300.0, so the second request finds the size of the first and
    // the count of measurements rises by one. The count is read after the unusable widths, so they
    // cannot affect the comparison.
    const int before = view.measureCount();
    const std::optional<QSizeF> first = view.sizeThatFits(299.96);
    const std::optional<QSizeF> second = view.sizeThatFits(300.04);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(view.measureCount(), before + 1);
    EXPECT_GT(view.sizeThatFits(120)->height(), first->height()) << "a narrower width wraps into more lines";

    // A view that was given no contents measures as zero by zero and does not keep the height of
    // an empty line.
    ParagraphView empty(&m_context);
    EXPECT_EQ(empty.measureSize(300), QSizeF(0, 0));
}

// A formula is an object to the line breaker, which may end a line after any object: the mark
// that closes the formula's sentence or bracket must stay on the formula's line.
TEST_F(ParagraphViewTest, NoLineStartsWithAClosingMarkAtAnyWidth) {
    struct Case {
        const char* name;
        const char* markdown;
    };
    const Case cases[] = {
        {"Chinese", "给定学习率 \\(\\eta > 0\\)，每一步按 \\(\\theta_{t+1}\\) 更新参数。结果为\\(x^2\\)。括号（\\(y\\)）里、"
                    "冒号\\(z\\)：问号\\(w\\)？引号「\\(v\\)」完"},
        {"Latin", "the rate \\(\\eta\\), then \\(x^2\\). And (\\(y\\)) done; also \\(z\\)! ok \\(w\\)? \"\\(v\\)\" end"},
    };
    // Holds full-width, half-width and curly closing marks. Opening marks are absent, because a
    // line may start with those.
    const QString closing = QStringLiteral("。，、；：！？）」』》】.,;:!?)]\"”’");
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto view = shownParagraph(paragraph(QString::fromUtf8(test.markdown), m_context.config), 400);
        const QString text = view->paragraphContents().string();
        int wrapped = 0;
        // From the width of the widest word with its marks: a narrower line breaks words anywhere.
        for (int width = 64; width <= 420; ++width) {
            view->resize(width, view->heightForWidth(width));
            for (qsizetype position = 1; position < text.size(); ++position) {
                // A line start is found by a character standing lower than the one before it; up
                // to one pixel of difference counts as the same line. Position 0 has no character
                // before it, so the scan begins at 1.
                const bool startsLine = view->characterRect(position).top() > view->characterRect(position - 1).top() + 1;
                if (!startsLine)
                    continue;
                ++wrapped;
                EXPECT_FALSE(closing.contains(text.at(position)))
                    << "width " << width << ": a line starts with " << QString(text.at(position)).toStdString()
                    << " at " << position;
            }
        }
        // Without a single wrapped line the check above would not have run and the test would pass
        // without showing anything.
        EXPECT_GT(wrapped, 0) << "the sweep wraps the text";
    }
}

// A citation pill is an object to the line breaker too.
TEST_F(ParagraphViewTest, NoLineStartsWithAClosingMarkAfterACitationPill) {
    InlineAttachmentData data;
    data.title = QStringLiteral("Wikipedia");
    data.accessibilityLabel = QStringLiteral("citation: Wikipedia");
    data.url = QUrl(QStringLiteral("https://en.wikipedia.org"));
    const auto pill = [&] {
        return AttributedString::fromAttachment(
            InlineCitationAttachment::make(data, MarkdownRenderConfig::defaultConfig().citationConfig));
    };
    AttributedString text = plain(QStringLiteral("据报道"));
    // The pieces put a Chinese full stop, a bracket with a comma, an enumeration comma and a Latin
    // full stop right after a pill. The list of closing marks below covers just these.
    for (const char* after : {"。然后还有更多的文字", "），以及", "、and so on", ". Then the rest"}) {
        text.append(pill());
        text.append(plain(QString::fromUtf8(after)));
    }
    auto view = shownParagraph(text, 400);
    const QString closing = QStringLiteral("。，、）.");
    int wrapped = 0;
    for (int width = 90; width <= 420; ++width) {
        view->resize(width, view->heightForWidth(width));
        for (qsizetype position = 1; position < text.length(); ++position) {
            if (view->characterRect(position).top() <= view->characterRect(position - 1).top() + 1)
                continue;
            ++wrapped;
            EXPECT_FALSE(closing.contains(text.string().at(position)))
                << "width " << width << ": a line starts with " << QString(text.string().at(position)).toStdString();
        }
    }
    EXPECT_GT(wrapped, 0) << "the sweep wraps the text";
}

// The marks a formula keeps on its line are few: a long run of them after a formula is still text
// that wraps, not one box wider than the line.
TEST_F(ParagraphViewTest, ALongRunOfMarksAfterAFormulaStaysWithinTheWidth) {
    // U+FF0C is the full-width comma. Forty of them on a line of 120 pixels would leave 3 pixels
    // for each, so the run has to wrap; kept together with the formula it would stick out on the
    // right.
    const QString markdown = QStringLiteral("see \\(x\\)") + QString(40, QChar(0xFF0C)) + QStringLiteral(" end");
    auto view = shownParagraph(paragraph(markdown, m_context.config), 120);
    const QString text = view->paragraphContents().string();
    // Every character is checked, not just the commas, with half a pixel allowed for rounding.
    for (qsizetype position = 0; position < text.size(); ++position)
        EXPECT_LE(view->characterRect(position).right(), 120.5) << "character " << position << " lies beyond the line";
}

// Each mark a formula draws keeps its own style.
TEST_F(ParagraphViewTest, MarksAfterAFormulaKeepTheirOwnStyle) {
    const AttributedString text = paragraph(QStringLiteral("see \\(x\\).**!** on"), m_context.config);
    QTextDocument document;
    ParagraphDocument::fill(document, text, std::nullopt, AppAppearance::light,
                            {MarkdownRenderConfig::defaultParagraphStyle().textFonts.normal, Qt::black});
    QList<ParagraphDocument::TrailingMark> marks;
    // Walks the fragments of the first block to the formula's object. The marks behind a formula
    // are stored in the character format of that object, so this is where their text and fonts are
    // read from.
    for (QTextBlock::iterator it = document.begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().objectType() == ParagraphDocument::kFormulaObject)
            marks = ParagraphDocument::trailingMarks(it.fragment().charFormat());
    }
    ASSERT_EQ(marks.size(), 2);
    EXPECT_EQ(marks[0].text, QStringLiteral("."));
    EXPECT_EQ(marks[1].text, QStringLiteral("!"));
    // The "." comes from plain text and the "!" from strong text. Both are held by the same
    // formula, so one shared font for its marks would lose this difference.
    EXPECT_LT(marks[0].font.weight(), marks[1].font.weight()) << "the strong mark is drawn strong";
}

namespace {

// The document's text and character formats, neighbours of one format joined, and its size at a width.
struct DocumentContents {
    QStringList texts;
    QList<QTextCharFormat> formats;
    QTextBlockFormat block;
    QSizeF size;
    bool operator==(const DocumentContents&) const = default;
};

DocumentContents contentsOf(QTextDocument& document) {
    DocumentContents contents;
    const QTextBlock block = document.begin();
    contents.block = block.blockFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // A document built in two steps may be cut into fragments at other places than one filled
        // at once. Joining neighbours of equal format removes that difference, so just the text
        // and its look are compared.
        if (!contents.formats.isEmpty() && contents.formats.back() == fragment.charFormat()) {
            contents.texts.back() += fragment.text();
        } else {
            contents.texts.append(fragment.text());
            contents.formats.append(fragment.charFormat());
        }
    }
    // Lays the document out at a narrow fixed width so that the sizes of two documents can be
    // compared. It changes the document's width, so call this function once other work on the
    // document is done.
    document.setTextWidth(120);
    contents.size = document.size();
    return contents;
}

}  // namespace

// A text that grows at its end is appended to its document, which then holds what a document
// filled with the whole text holds; any other change leaves the document for a fill.
TEST_F(ParagraphViewTest, AGrowingTextIsAppendedOnlyWhereThatGivesTheDocumentOfTheWholeText) {
    const QFont normal = m_context.config.paragraphStyle.textFonts.normal;
    // Builds a text from pieces that differ in nothing but weight, so a case can place a change of
    // style exactly at the join or inside the part already written.
    const auto styled = [&](std::initializer_list<std::pair<const char*, bool>> runs) {
        AttributedString text;
        for (const auto& [piece, bold] : runs) {
            TextAttributes attributes;
            attributes.font = normal;
            attributes.font->setBold(bold);
            text.append(QString::fromUtf8(piece), attributes);
        }
        return text;
    };
    const auto markdown = [&](const char* text) { return paragraph(QString::fromUtf8(text), m_context.config); };
    const auto cited = [&](const char* after) {
        InlineAttachmentData data;
        data.title = QStringLiteral("Wikipedia");
        data.url = QUrl(QStringLiteral("https://en.wikipedia.org"));
        AttributedString text = plain(QStringLiteral("据报道"));
        text.append(AttributedString::fromAttachment(InlineCitationAttachment::make(data, m_context.config.citationConfig)));
        text.append(plain(QString::fromUtf8(after)));
        return text;
    };
    struct Case {
        const char* name;
        AttributedString before;
        AttributedString after;
        bool appended;
    };
    // Appending is possible when the old text stays as it is and ends in ordinary text. Marks
    // behind a formula or pill belong to that object, so in "rate (formula)" followed by "。" the
    // new mark would have to change the object already in the document. With " and" after the
    // formula the end is plain text again and can grow.
    const Case cases[] = {
        {"words added to the last run", markdown("The quick brown"), markdown("The quick brown fox jumps over it"),
         true},
        {"a new style after the join", styled({{"Plain ", false}}), styled({{"Plain ", false}, {"bold", true}}), true},
        {"Chinese at the join", markdown("梯度下降的"), markdown("梯度下降的每一步都更新参数。"), true},
        {"a formula before the join", markdown("rate \\(\\eta\\) and"), markdown("rate \\(\\eta\\) and more, then"),
         true},
        {"the last run changes its style", styled({{"Plain", false}}), styled({{"Plain more", true}}), false},
        {"a change in the middle", markdown("one two three"), markdown("one too three four"), false},
        {"a formula at the join", markdown("rate \\(\\eta\\)"), markdown("rate \\(\\eta\\)。然后"), false},
        {"marks after a formula at the join", markdown("学习率 \\(\\eta\\)）"), markdown("学习率 \\(\\eta\\)）。然后"),
         false},
        {"marks after a citation at the join", cited("）"), cited("）。然后"), false},
        {"a shorter text", markdown("one two"), markdown("one"), false},
    };
    const ParagraphDocument::Defaults defaults{normal, QColor(Qt::black)};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        QTextDocument document;
        ParagraphDocument::fill(document, test.before, 5, AppAppearance::light, defaults);
        // append() takes the old text too, to compare it with the new one, and tells by its result
        // whether it did the work. On false the caller has to fill the document with the new text
        // itself.
        const bool appended =
            ParagraphDocument::append(document, test.before, test.after, AppAppearance::light, defaults);
        EXPECT_EQ(appended, test.appended);
        // A refused text leaves the document as it was.
        QTextDocument whole;
        ParagraphDocument::fill(whole, appended ? test.after : test.before, 5, AppAppearance::light, defaults);
        const DocumentContents expected = contentsOf(whole);
        const DocumentContents result = contentsOf(document);
        // The texts are compared on their own first, since a failure here prints both with their
        // runs separated by "|". The full comparison after it adds formats, block format and size
        // but can say no more than that they differ.
        EXPECT_EQ(result.texts.join(QLatin1Char('|')), expected.texts.join(QLatin1Char('|')));
        EXPECT_TRUE(result == expected);
    }
}

namespace {

// Han characters take the interface language's forms in the answer as everywhere else.
TEST_F(ParagraphViewTest, ChineseTakesTheInterfaceLanguagesForms) {
    QHash<QString, QImage> drawn;
    for (const vontel::test::LanguageFace& c : vontel::test::kLanguageFaces) {
        SCOPED_TRACE(vontel::rawValue(c.language).toStdString());
        // Holds the language for one turn of the loop. The fonts and the view below must be made
        // after it, because none of them is told the language and they take it from the current
        // setting.
        const vontel::test::ScopedInterfaceLanguage language(c.language);
        const struct {
            const char* name;
            QFont font;
        } fonts[] = {
            {"body", Typography::baseTextFonts().normal},
            {"code", Typography::monospacedSystemFont(13, QFont::Normal)},
            {"a style's font as drawn", withCjkFallback(MarkdownRenderConfig::defaultParagraphStyle().textFonts.normal)},
        };
        for (const auto& f : fonts) {
            SCOPED_TRACE(f.name);
            EXPECT_EQ(vontel::test::chineseFaceOf(f.font), c.face);
        }
        const auto view = shownParagraph(plain(vontel::test::kFormsDiffer));
        // Every turn draws the same characters, so images that differ come from the forms chosen
        // for the language. The images are kept under the name of the face, for the comparison
        // after the loop.
        drawn.insert(QString::fromLatin1(c.face), Drawn(*view).image);
    }
    // The checks in the loop look at the fonts alone. This one looks at what the paragraph really
    // paints: Traditional and Simplified forms of the same characters must not come out as the
    // same picture.
    EXPECT_NE(drawn.value(QStringLiteral("TC")), drawn.value(QStringLiteral("SC")));
}

} // namespace
