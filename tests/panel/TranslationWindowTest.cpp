// The page-translation window through its plugin, over a real application state whose provider
// the test answers, translating local pages in Qt WebEngine.
#include "../state/AppStateFixture.h"

#include "ContrastSample.h"
#include "LoopbackHttpServer.h"
#include "ProgramAppearance.h"
#include "kit/colors/Contrast.h"
#include "platform/Appearance.h"
#include "panel/TranslationWindowLoader.h"
#include "panel/TranslationWindowPlugin.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWheelEvent>

#include <stdexcept>

using namespace vontel;
using namespace vontel::test;

#if defined(__SANITIZE_ADDRESS__)
// Qt WebEngine's own Chromium code frees some of its objects with a sized delete that names another
// size than their allocation; GCC 12's sanitizer has no suppression for that report, so the check
// is off in this program alone, the only one that runs the web engine in process.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {

// Upper bound for each wait, in milliseconds. qWaitFor keeps the event loop running and returns as
// soon as its condition holds, so only a failing wait lasts the full 30 seconds.
constexpr int kWaitMs = 30000;

class TranslationWindowTest : public AppStateFixture {
protected:
    // An inherited member cannot go in the initializer list, so the factory is assigned in the
    // body, which still runs before gtest calls SetUp().
    TranslationWindowTest() { makeTranslationWindow = panel::TranslationWindowLoader::makeWindow; }

    static void SetUpTestSuite() {
        // Chromium refuses to run its sandbox as root, which the test machines are.
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        // The web engine reads its flags when it starts, so they are set once here, before the
        // first test opens a page.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    }

    // Also runs after tests that closed the window themselves, so close() may come twice for one
    // window. The pointer stays null when a test ended before opening one.
    void TearDown() override {
        if (m_window)
            m_window->close();
    }

    // The HTML is stored before the window is asked for, so that the window has a page to load. A
    // missing window throws instead of using ASSERT, which needs a function returning void; the
    // exception ends the test before anything uses the null pointer.
    panel::AbstractTranslationWindow& open(const QString& html) {
        state().setTranslationOriginalHTML(html);
        m_window = state().ensureTranslationWindow();
        EXPECT_NE(m_window, nullptr) << "the window's plugin did not load";
        if (!m_window)
            throw std::runtime_error("no window");
        m_window->show();
        return *m_window;
    }

    FakeProvider& active() { return provider(Kind::gemini); }

    // Looked up on each call and dereferencing m_window unchecked, so it may be used only once a
    // window has been opened.
    QWebEngineView* webView() const { return m_window->panelWidget()->findChild<QWebEngineView*>(); }

    // A recorded call means that the page has loaded and its strings have been read. The list
    // keeps old calls, so a test that runs more than one translation must clear it first, or this
    // returns at once.
    void waitForTranslateCall() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !active().translateCalls.empty(); }, kWaitMs));
    }
    // Holds at once when nothing is being translated, so it tells of a run's end only when that
    // run has already begun.
    void waitForRunEnd() { ASSERT_TRUE(QTest::qWaitFor([&] { return !state().isTranslating(); }, kWaitMs)); }

    // Evaluates in the page's own world, as the page itself would see its document.
    QVariant pageValue(const QString& script) {
        QVariant answer;
        bool answered = false;
        // The result arrives later through the callback, which writes into this function's locals;
        // the wait below keeps them alive until then.
        webView()->page()->runJavaScript(script, [&](const QVariant& value) {
            answer = value;
            answered = true;
        });
        // When no answer comes in time the test is marked as failed and an invalid QVariant is
        // returned, which reads as an empty string, 0 or false.
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, kWaitMs));
        return answer;
    }

    // Answers the first recorded call. The translations pair with the request's strings by
    // position, so a successful run needs one for each string, in the same order.
    void answer(const QStringList& translations) {
        active().answerTranslate(0, providers::TranslationResult{translations});
    }

    panel::AbstractTranslationWindow* m_window = nullptr;
};

// Being a raw string, it keeps its spaces and line breaks as written, and the expected request
// depends on them. The paragraph with id p holds three child nodes: the text "  Good ", the bold
// element and the text ", world  ". The title lies outside the body and is not expected in the
// request.
const QString kArticle = QStringLiteral(R"(<!DOCTYPE html>
<html><head><title>Title stays</title><style>p { color: #333; }</style></head>
<body>
  <h1>Hello</h1>
  <p id="p">  Good <b id="b">morning</b>, world  </p>
  <div style="display: none">Folded note</div>
  <script>var greeting = "script text";</script>
  <style>.x { color: red; }</style>
  <noscript>Turn scripts on</noscript>
  <p>   </p>
</body></html>)");

TEST_F(TranslationWindowTest, TranslatesEveryTextNodeOutsideScriptsAndStylesInPlace) {
    open(kArticle);
    waitForTranslateCall();
    // The fake holds its answer until the test gives one, so the run is certain to be still going
    // here.
    EXPECT_TRUE(state().isTranslating());
    // The text nodes as they are (untrimmed), in document order: a hidden element's text is a text
    // node like any other, while blank nodes and SCRIPT, STYLE and NOSCRIPT contents are skipped.
    EXPECT_EQ(active().translateCalls[0].request.strings,
              (QStringList{QStringLiteral("Hello"), QStringLiteral("  Good "), QStringLiteral("morning"),
                           QStringLiteral(", world  "), QStringLiteral("Folded note")}));

    // The outer spaces are repeated in the answers because each one replaces a whole text node;
    // without them the words would run together on the page.
    answer({QStringLiteral("Hallo"), QStringLiteral("  Guten "), QStringLiteral("Morgen"), QStringLiteral(", Welt  "),
            QStringLiteral("Gefaltete Notiz")});
    waitForRunEnd();

    EXPECT_EQ(state().translationError(), std::nullopt);
    // innerText is the text as rendered: runs of spaces collapse and the hidden note is left out.
    // So "  Guten ", "Morgen" and ", Welt  " come out as "Guten Morgen, Welt".
    EXPECT_EQ(state().translatedPlainText(), pageValue(QStringLiteral("document.body.innerText")).toString());
    EXPECT_TRUE(state().translatedPlainText()->contains(QStringLiteral("Guten Morgen, Welt")));
    EXPECT_FALSE(state().translatedPlainText()->contains(QStringLiteral("Hello")));
    // Same nodes: the bold word is still the bold element's only text, beside its neighbours.
    EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('b').textContent")).toString(),
              QStringLiteral("Morgen"));
    // Text, bold element, text: wrapping a translation in a new element or merging the neighbours
    // would change this count.
    EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('p').childNodes.length")).toInt(), 3);
    EXPECT_EQ(pageValue(QStringLiteral("document.querySelector('script').textContent")).toString(),
              QStringLiteral("var greeting = \"script text\";"));
    // The page's own scripts never see the window's bookkeeping.
    EXPECT_FALSE(pageValue(QStringLiteral("typeof window.__vontel === 'object'")).toBool());
}

namespace {

// The status line's text colour against the window behind it, as WCAG 2 measures contrast.
double statusContrast(QWidget* window) {
    // Found by object name. Without the label the result is 0, which falls below every threshold,
    // so a renamed label fails the test instead of passing unseen.
    auto* status = window->findChild<QLabel*>(QStringLiteral("translationStatus"));
    if (!status)
        return 0;
    // Compares the colours the palettes name, not painted pixels, so the window need not be drawn
    // first.
    return kit::contrastRatio(status->palette().color(QPalette::WindowText), window->palette().color(QPalette::Window));
}

// Only the two roles that statusContrast() reads are set; the others keep their defaults. The pair
// itself has a contrast of about 14.7 to 1, so a low result comes from the label's own colour.
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x1f, 0x1f, 0x1f));
    dark.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf2));
    return dark;
}

} // namespace

// Checks both status texts under both palettes. The unanswered call keeps the first one showing
// while the palette changes, and the answer then arrives in the dark palette. 4.5 is the WCAG AA
// minimum for text of normal size.
TEST_F(TranslationWindowTest, TheStatusLineReadsInLightAndDark) {
    open(QStringLiteral("<p>one</p>"));
    waitForTranslateCall();
    QWidget* window = m_window->panelWidget();
    EXPECT_GE(statusContrast(window), 4.5) << "Translating…, light";
    window->setPalette(darkPalette());
    EXPECT_GE(statusContrast(window), 4.5) << "Translating…, dark";
    answer({QStringLiteral("eins")});
    waitForRunEnd();
    EXPECT_GE(statusContrast(window), 4.5) << "Translated, dark";
    // A default-constructed palette takes away the window's own colours, so it goes back to the
    // ones it started with.
    window->setPalette(QPalette());
    EXPECT_GE(statusContrast(window), 4.5) << "Translated, light";
}

namespace {

// The widget's rectangle in the window's coordinates, for cropping a grab of that window.
// QImage::copy counts image pixels, so the two agree at a device pixel ratio of 1.
QRect areaIn(const QWidget* widget, const QWidget* window) {
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

} // namespace

// The window opens in light and the loop begins with dark, so each step is a real change made
// while it is open. The second dark step shows that switching works again after a return to light.
TEST_F(TranslationWindowTest, TheWindowFollowsTheAppearanceWhileOpenAndItsHandleStaysVisible) {
    ProgramAppearance appearance;
    appearance.set(platform::Appearance::light);
    // A page that leaves its colours to the browser, white as pages are.
    open(QStringLiteral("<p>one</p>"));
    waitForTranslateCall();
    QWidget* window = m_window->panelWidget();
    auto* status = window->findChild<QLabel*>(QStringLiteral("translationStatus"));
    auto* handle = window->findChild<QWidget*>(QStringLiteral("bottomResizeHandle"));
    ASSERT_TRUE(status && handle);
    for (const auto shown : {platform::Appearance::dark, platform::Appearance::light, platform::Appearance::dark}) {
        const bool dark = shown == platform::Appearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        appearance.set(shown);
        const QImage shot = window->grab().toImage();

        const ContrastSample text = contrastSample(shot.copy(areaIn(status, window)));
        EXPECT_GE(text.contrast, 4.5) << "status " << text.ink.name().toStdString() << " on "
                                      << text.background.name().toStdString();
        // Contrast alone would also pass with the colours of the other appearance, so the
        // background must lie on the right side of 128, the middle of the 0 to 255 lightness
        // scale.
        EXPECT_EQ(text.background.lightness() < 128, dark)
            << "the window around the page is " << text.background.name().toStdString();

        // The grip is the handle's only mark: a bar at its middle, narrower than this.
        const QRect handleArea = areaIn(handle, window);
        // 48 pixels around the centre, without the top and bottom pixel rows, so that the handle's
        // edges do not count as its mark. A handle 400 wide starting at 0 has its centre at 199
        // and is sampled from 175 to 222.
        const QRect grip(handleArea.center().x() - 24, handleArea.top() + 1, 48, handleArea.height() - 2);
        const ContrastSample mark = contrastSample(shot.copy(grip));
        // WCAG asks 3 to 1 of graphical marks, less than the 4.5 it asks of text.
        EXPECT_GE(mark.contrast, 3.0) << "grip " << mark.ink.name().toStdString() << " on "
                                      << mark.background.name().toStdString();
    }
}

// Sets plain text and opens the window by hand, because open() would set HTML. The first step of
// the loop repeats the appearance the window was opened with and so checks its starting colours;
// the other two are changes made while it is open.
TEST_F(TranslationWindowTest, AWindowShowingTextWithoutMarkupTakesTheAppearanceOfItsOwnWindow) {
    ProgramAppearance appearance;
    appearance.set(platform::Appearance::dark);
    state().setTranslationOriginalText(QStringLiteral("Good morning, world.\nSee you on Friday."));
    m_window = state().ensureTranslationWindow();
    ASSERT_NE(m_window, nullptr);
    m_window->show();
    waitForTranslateCall();
    QWidget* window = m_window->panelWidget();
    const QRect page = areaIn(webView(), window);
    // The text's first lines, clear of the handle at the page's bottom.
    const QRect text(page.left(), page.top(), page.width() / 2, 80);
    for (const auto shown : {platform::Appearance::dark, platform::Appearance::light, platform::Appearance::dark}) {
        const bool dark = shown == platform::Appearance::dark;
        SCOPED_TRACE(dark ? "dark" : "light");
        appearance.set(shown);
        // Declared outside the lambda so that the last sample taken is still there for the failure
        // message.
        ContrastSample seen;
        // The page repaints in its own process: wait for its next frame.
        const bool followed = QTest::qWaitFor(
            [&] {
                seen = contrastSample(window->grab().toImage().copy(text));
                // Both conditions must hold in the same frame: the background has changed over and
                // the text is readable on it. A frame still showing the former appearance fails
                // the first and the wait goes on.
                return (seen.background.lightness() < 128) == dark && seen.contrast >= 4.5;
            },
            kWaitMs);
        EXPECT_TRUE(followed) << "text " << seen.ink.name().toStdString() << " on "
                              << seen.background.name().toStdString();
    }
}

TEST_F(TranslationWindowTest, TranslationsArriveAsTextNeverAsMarkup) {
    open(QStringLiteral("<body><p id='a'>one</p><p id='b'>two</p><p id='c'>three</p></body>"));
    waitForTranslateCall();
    // Quotes and a backslash, a line break, and markup: strings that would end a script literal
    // early or create elements if they were pasted into code or HTML unescaped.
    const QStringList translations{QStringLiteral("say \"hi\" \\ back"), QStringLiteral("line one\nline two"),
                                   QStringLiteral("<img src=x onerror=\"document.title='owned'\"></p><b>bold</b>")};
    answer(translations);
    waitForRunEnd();

    EXPECT_EQ(state().translationError(), std::nullopt);
    EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('a').textContent")).toString(), translations[0]);
    EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('b').textContent")).toString(), translations[1]);
    // textContent gives the tags back as characters only if they were written as text; parsed
    // markup would leave just "bold".
    EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('c').textContent")).toString(), translations[2]);
    // The original page has neither element, so any match would come from a translation.
    EXPECT_EQ(pageValue(QStringLiteral("document.querySelectorAll('img, b').length")).toInt(), 0);
}

// The tags and the ampersand must reach the provider as characters, in a single string. Read as
// HTML, the same text would give two nodes, "not bold" and " & more".
TEST_F(TranslationWindowTest, TextWithoutMarkupIsShownAsItStands) {
    state().setTranslationOriginalText(QStringLiteral("<b>not bold</b> & more"));
    m_window = state().ensureTranslationWindow();
    ASSERT_NE(m_window, nullptr);
    m_window->show();
    waitForTranslateCall();
    EXPECT_EQ(active().translateCalls[0].request.strings, QStringList{QStringLiteral("<b>not bold</b> & more")});
}

// One way for a run to fail. Where answer is null, the run has to end by itself without the
// provider being asked.
struct FailedRun {
    const char* name;
    QString html;
    // Answers the provider, once it was asked.
    std::function<void(FakeProvider&)> answer;
    // The page without a body is matched by prefix, because the words after "TypeError" are the
    // script engine's own.
    QString expectedError; // a prefix when expectPrefix
    bool expectPrefix = false;
};

TEST_F(TranslationWindowTest, EachFailureEndsTheRunWithItsMessage) {
    // The first page holds 3 * 1024 * 1024 = 3145728 letters. In the third, the paragraph makes
    // the parser create a body, which the script then removes before the text is read.
    const std::vector<FailedRun> runs = {
        {"page too large to load", QStringLiteral("<p>") + QString(3 * 1024 * 1024, QLatin1Char('a')), nullptr,
         QStringLiteral("Failed to render content: the page could not be loaded")},
        {"nothing to translate",
         QStringLiteral("<body>  \n <script>var a = 1;</script><style>p {}</style><noscript>x</noscript> </body>"),
         nullptr, QStringLiteral("No translatable text found.")},
        {"page without a body",
         QStringLiteral("<p>gone</p><script>document.documentElement.removeChild(document.body)</script>"), nullptr,
         QStringLiteral("Failed to read content: TypeError"), true},
        {"provider failed", QStringLiteral("<p>one</p>"),
         [](FakeProvider& p) { p.answerTranslate(0, providers::LLMError::apiError(QStringLiteral("quota used up"))); },
         providers::LLMError::apiError(QStringLiteral("quota used up")).localizedDescription()},
        {"too few translations", QStringLiteral("<p>one</p><p>two</p><p>three</p>"),
         [](FakeProvider& p) {
             // Two translations for three paragraphs: the expected message names the number
             // received first, then the number asked for.
             p.answerTranslate(0, providers::TranslationResult{{QStringLiteral("eins"), QStringLiteral("zwei")}});
         },
         QStringLiteral("Translation length mismatch (2 vs 3).")},
    };
    for (const FailedRun& run : runs) {
        SCOPED_TRACE(run.name);
        // The cases share one fixture. A call left from the case before would satisfy
        // waitForTranslateCall() at once and be answered in place of the new one.
        active().translateCalls.clear();
        // Cleared so that the check for no text at the end speaks of this run alone.
        state().setTranslatedPlainText(std::nullopt);
        open(run.html);
        if (run.answer) {
            waitForTranslateCall();
            run.answer(active());
        }
        waitForRunEnd();
        // Has to be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(state().translationError().has_value());
        if (run.expectPrefix) {
            EXPECT_TRUE(state().translationError()->startsWith(run.expectedError))
                << state().translationError()->toStdString();
        } else {
            EXPECT_EQ(*state().translationError(), run.expectedError);
        }
        EXPECT_EQ(state().translatedPlainText(), std::nullopt);
        if (!run.answer) {
            EXPECT_TRUE(active().translateCalls.empty());
        }
        // Each case leaves the window closed, so the next open() shows it anew.
        m_window->close();
    }
}

TEST_F(TranslationWindowTest, AnEmailPageFetchesNothingFromOutside) {
    LoopbackHttpServer server;
    const QString base = server.baseUrl().toString();
    // arg() replaces every %1, so the style sheet, image, frame and link all point at the local
    // server, and any fetch would show up in its list of requests.
    open(QStringLiteral("<html><head><link rel='stylesheet' href='%1/style.css'></head><body>"
                        "<p id='a'>one</p><img src='%1/pixel.png'><iframe src='%1/frame'></iframe>"
                        "<a id='go' href='%1/away'>two</a></body></html>")
             .arg(base));
    waitForTranslateCall();
    // The link's text is translated like other text, although its target must not be visited; the
    // frame adds no string.
    EXPECT_EQ(active().translateCalls[0].request.strings, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    answer({QStringLiteral("eins"), QStringLiteral("zwei")});
    waitForRunEnd();
    EXPECT_EQ(state().translationError(), std::nullopt);
    ASSERT_TRUE(state().translatedPlainText());
    EXPECT_TRUE(state().translatedPlainText()->contains(QStringLiteral("eins")));
    // The load finished before the run began, so the image, frame and style sheet were never asked for.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(TranslationWindowTest, AReloadedPageIsNotTranslatedAgainNorWrittenInto) {
    open(QStringLiteral("<p id='a'>one</p>"));
    waitForTranslateCall();
    // The page loads again while the translation is on its way: the nodes it was read from are gone.
    QWebEngineView* view = webView();
    bool reloaded = false;
    // The translate call has already been seen, so the first load is over and this signal belongs
    // to the reload. A failed reload leaves the flag false and the wait below times out.
    QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool ok) { reloaded = ok; });
    view->reload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded; }, kWaitMs));

    // This answers the request made from the first load, whose nodes no longer exist.
    answer({QStringLiteral("eins")});
    waitForRunEnd();
    // Still one call: the second load did not start a run of its own. The late answer ends the
    // first run with neither an error nor a translated text.
    EXPECT_EQ(active().translateCalls.size(), 1u);
    EXPECT_EQ(state().translationError(), std::nullopt);
    EXPECT_EQ(state().translatedPlainText(), std::nullopt);
    EXPECT_EQ(pageValue(QStringLiteral("document.getElementById('a').textContent")).toString(), QStringLiteral("one"));
}

TEST_F(TranslationWindowTest, EscapeClosesTheWindowEndingTheRunAndDroppingItsTranslation) {
    open(QStringLiteral("<p>one</p>"));
    waitForTranslateCall();
    // Qt WebEngine takes keyboard input in an inner widget that the view names as its focus proxy,
    // so the key goes there, as a typed one would; the view itself is the fallback.
    QWidget* focus = webView()->focusProxy() ? webView()->focusProxy() : webView();
    QTest::keyClick(focus, Qt::Key_Escape);
    // Checked with no wait after the key, so closing must end the run and cancel the request while
    // the key event is handled. The window object has to outlive its closing for this call.
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(state().isTranslating());
    EXPECT_TRUE(active().translateCalls[0].pending.isCancelled());
}

TEST_F(TranslationWindowTest, DraggingTheHandleSetsTheContentHeightWithinTheClamp) {
    state().setTranslationContentHeight(300);
    open(QStringLiteral("<p>one</p>"));
    auto* handle = m_window->panelWidget()->findChild<QWidget*>(QStringLiteral("bottomResizeHandle"));
    ASSERT_NE(handle, nullptr);
    // The widget holding the handle is the one whose height follows the drag.
    QWidget* page = handle->parentWidget();

    // The drag is described in global coordinates. The local position is worked out anew for each
    // event, because the handle may move as the content grows. A release reports no buttons held,
    // since that field gives the state after the event.
    auto send = [&](QEvent::Type type, double globalY) {
        const QPointF global(400, globalY);
        QMouseEvent event(type, handle->mapFromGlobal(global), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    // Fixes the start of the drag: pointer at 500, height 300. Each expected height is 300 +
    // (pointerY - 500), held between 280 and 910.
    send(QEvent::MouseButtonPress, 500);
    // At 440 the sum is 240, raised to 280; at 5000 it is 4800, cut to 910. The final 510 gives
    // 310, which holds only if each move counts from the press and not from the clamped height
    // before it.
    struct Step {
        const char* name;
        double pointerY;
        double expected;
    };
    // The screen's visible height is 1050: the content may grow to 1050 - 140.
    for (const Step& step : {Step{"40 down", 540, 340}, Step{"60 up from the start", 440, 280},
                             Step{"back to 20 up", 480, 280}, Step{"far down", 5000, 910},
                             Step{"10 down", 510, 310}}) {
        SCOPED_TRACE(step.name);
        send(QEvent::MouseMove, step.pointerY);
        EXPECT_DOUBLE_EQ(state().translationContentHeight(), step.expected);
        EXPECT_EQ(page->height(), static_cast<int>(step.expected));
    }
    send(QEvent::MouseButtonRelease, 510);
    // Read from the settings and not from the state, to show that the height left by the drag was
    // stored.
    EXPECT_DOUBLE_EQ(openSettings()->value(QStringLiteral("translation_content_height")).toDouble(), 310);
}

TEST_F(TranslationWindowTest, TheWheelOverTheHandleScrollsThePageBeneath) {
    // Far taller than the window, so that there is something to scroll.
    open(QStringLiteral("<div style='height: 6000px'>tall</div>"));
    waitForTranslateCall();
    auto* handle = m_window->panelWidget()->findChild<QWidget*>(QStringLiteral("bottomResizeHandle"));
    ASSERT_NE(handle, nullptr);
    const QPointF local(handle->width() / 2.0, handle->height() / 2.0);
    for (int turn = 0; turn < 3; ++turn) {
        // A vertical angle of -120 is one notch of an ordinary wheel turned towards the user,
        // which scrolls down.
        QWheelEvent wheel(local, handle->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(handle, &wheel);
    }
    // The page scrolls in its own process, some time after the events were sent, so its position
    // is asked for repeatedly until it leaves 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageValue(QStringLiteral("window.scrollY")).toDouble() > 0; }, kWaitMs));
}

} // namespace
