/*
 * Drives the code block widget as a user and a growing answer would: it sets code, clicks,
 * scrolls, switches language and appearance, and looks at labels, clipboard, text formats and
 * rendered pixels. Most tests hand the view a fake highlighter that holds requests until
 * answerNext, so the states before and after the colours arrive can be checked separately. Posted
 * events are delivered by hand where a step depends on them. Forced appearance and test languages
 * are process-wide, so tests that set them put them back to std::nullopt.
 */
#include "FakeSyntaxHighlighter.h"
#include "HighlightWait.h"

#include "core/Localization.h"
#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/models/HighlightStyleSheet.h"
#include "markdown/models/HighlightThemeLibrary.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/ui/code/CodeBlockView.h"
#include "markdown/ui/code/CodeTextArea.h"
#include "markdown/ui/code/HighlightTaskManager.h"
#include "markdown/utilities/MarkdownStrings.h"
#include "platform/Appearance.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <tuple>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace vontel;
using namespace vontel::markdown;
using namespace vontel::markdown::testing;

namespace {

constexpr int kWidth = 360;

// The order of the members matters: the view is declared last and so destroyed first, while the
// context and the highlighter it was given still exist.
struct Fixture {
    MarkdownContext context;
    FakeSyntaxHighlighter highlighter;
    std::unique_ptr<CodeBlockView> view;

    explicit Fixture(const QString& code, const QString& language = QStringLiteral("python")) {
        view = std::make_unique<CodeBlockView>(context, nullptr, &highlighter);
        view->setBlock({QStringLiteral("0"), language, code});
        // The height depends on the code, so the block has to be set before the view is asked for
        // it.
        view->resize(kWidth, view->heightForWidth(kWidth));
        view->show();
        QApplication::sendPostedEvents();
    }
};

// WCAG's contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    // Undoes the sRGB curve of each channel and weighs the results; the weights add up to 1, so
    // white has luminance 1 and black 0.
    auto luminance = [](const QColor& c) {
        auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top whichever argument it is. Equal colours give 1, black and
    // white give 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

TEST(CodeBlockViewTest, PlainCodeReadsOnItsCardInEveryThemeAndAppearance) {
    // Blocks fill their whole glyph box, so the text colour shows unblended in the picture.
    const QString code = QString(8, QChar(0x2588));
    std::vector<std::pair<std::string, CodeBlockConfig>> configs{{"default", CodeBlockConfig::defaultConfig()}};
    // The cast needs the named themes to be numbered from 0 without gaps. Each theme adds two
    // configurations, one on the default card and one on the background from its own style sheet.
    for (int index = 0; index < CodeBlockTheme::kNamedCount; ++index) {
        const CodeBlockTheme theme(static_cast<CodeBlockTheme::Named>(index));
        auto background = [&](AppAppearance scheme) {
            // A background that cannot be parsed falls back to magenta.
            return HighlightStyleSheet::parseColor(HighlightThemeLibrary::colors(theme.fileName(), scheme).background)
                .value_or(Qt::magenta);
        };
        const std::string name = theme.fileName().toStdString();
        configs.push_back(
            {name + " on the default card", {theme, ColorTokens::codeBlockBackground750(), std::nullopt}});
        configs.push_back({name + " on its own background",
                           {theme, Color::dynamic(background(AppAppearance::light), background(AppAppearance::dark)),
                            std::nullopt}});
    }
    for (const auto& [name, config] : configs) {
        for (AppAppearance scheme : {AppAppearance::light, AppAppearance::dark}) {
            SCOPED_TRACE(name + (scheme == AppAppearance::dark ? ", dark" : ", light"));
            // Set before the view is built, so that it draws with this appearance from the start.
            platform::AppearanceValue::shared().setForced(scheme == AppAppearance::dark ? platform::Appearance::dark
                                                                                       : platform::Appearance::light);
            MarkdownContext context;
            context.config.codeBlockConfig = config;
            // Its requests are left unanswered, so the picture shows the plain text colour a
            // reader sees before any highlight arrives.
            FakeSyntaxHighlighter unanswered;
            CodeBlockView view(context, nullptr, &unanswered);
            view.setBlock({QStringLiteral("0"), QStringLiteral("js"), code});
            view.resize(kWidth, view.heightForWidth(kWidth));
            QCoreApplication::sendPostedEvents();
            const QImage picture = view.grab().toImage();
            // The optional is dereferenced, so every configuration in the list has to carry a
            // background colour.
            const QColor card = config.backgroundColor->resolved(scheme);
            // The padding is cut off so that just the area of the glyphs is searched. Its widget
            // coordinates are used as pixel positions below, which needs a picture with one pixel
            // per unit.
            const QRect area = view.codeArea()->geometry().adjusted(CodeTextArea::kPadding, CodeTextArea::kPadding,
                                                                    -CodeTextArea::kPadding, -CodeTextArea::kPadding);
            // Starts at 1, the ratio of a colour to itself. One pixel in the full text colour is
            // enough to raise it, so blended edge pixels do no harm.
            double best = 1;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x)
                    best = std::max(best, contrast(picture.pixelColor(x, y), card));
            }
            // 4.5 is the ratio WCAG asks for text of normal size at level AA.
            EXPECT_GE(best, 4.5);
        }
    }
    // The checks in the loop are EXPECT ones, which do not leave the function, so a failure still
    // gets to this reset.
    platform::AppearanceValue::shared().setForced(std::nullopt);
}

TEST(CodeBlockViewTest, TheDefaultCardStandsOutOnTheDarkAnswerBackground) {
    platform::AppearanceValue::shared().setForced(platform::Appearance::dark);
    Fixture fixture(QStringLiteral("x = 1"));
    const QColor answer(0x19, 0x19, 0x18);
    QImage picture(fixture.view->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(answer);
    // With DrawChildren alone, the window background is not painted, so the answer colour stays
    // wherever the card itself draws nothing.
    fixture.view->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    // The picture is finished, so the appearance can be released before any check runs.
    platform::AppearanceValue::shared().setForced(std::nullopt);
    // The card's edge, where its straight sides meet the answer: fill or outline must show there.
    const QRect card = picture.rect();
    // The points lie at the middle of each side, away from the corners. Two or three pixels
    // inwards are tried, and the best one counts, so a thin outline suffices even if the fill is
    // close to the answer colour.
    const std::vector<std::pair<std::string, std::vector<QPoint>>> edges{
        {"left", {QPoint(0, card.center().y()), QPoint(1, card.center().y()), QPoint(2, card.center().y())}},
        {"top", {QPoint(card.center().x(), 0), QPoint(card.center().x(), 1), QPoint(card.center().x(), 2)}},
        {"bottom", {QPoint(card.center().x(), card.bottom()), QPoint(card.center().x(), card.bottom() - 1)}}};
    for (const auto& [name, points] : edges) {
        SCOPED_TRACE(name);
        double best = 1;
        for (const QPoint& point : points)
            best = std::max(best, contrast(picture.pixelColor(point), answer));
        EXPECT_GE(best, 1.5);
    }
}

TEST(CodeBlockViewTest, TheCopyLabelFollowsALanguageChangeWhileTheBlockIsShown) {
    Fixture f(QStringLiteral("x = 1\n"));
    EXPECT_EQ(f.view->copyButton()->text(), QStringLiteral("Copy"));
    vontel::Localization::setPreferredLanguagesForTesting(QStringList{QStringLiteral("zh-Hant")});
    // The signal is emitted by hand after the languages are replaced; it is what tells the visible
    // block to read its label again.
    emit vontel::L10n::shared().changed();
    EXPECT_EQ(f.view->copyButton()->text(), QStringLiteral("複製"));
    QTest::mouseClick(f.view->copyButton(), Qt::LeftButton);
    EXPECT_EQ(f.view->copyButton()->text(), QStringLiteral("已複製"));
    vontel::Localization::setPreferredLanguagesForTesting(std::nullopt);
    emit vontel::L10n::shared().changed();
    // The label comes back as Copied, not Copy: a language change translates the current state and
    // does not reset it.
    EXPECT_EQ(f.view->copyButton()->text(), QStringLiteral("Copied"));
}

TEST(CodeBlockViewTest, CopyPutsExactlyTheBlocksCodeOnTheClipboard) {
    // Holds what trimming or conversion would lose: a tab, characters outside ASCII and an empty
    // line at the end.
    const QString code = QStringLiteral("def f(x):\n\treturn x  # 中文 ✓\n\n");
    Fixture f(code);
    int copiedCalls = 0;
    f.view->setOnCodeCopied([&] { ++copiedCalls; });
    // A known text on the clipboard lets the next check show that a click beside the button copied
    // nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("what was there before"));

    // The icon lies to the left of the button, so its left edge is the button's x less the gap and
    // the icon's own width.
    const QRect icon(f.view->copyButton()->x() - CodeBlockView::kCopyIconSpacing - CodeBlockView::kCopyIconSize,
                     f.view->copyButton()->y(), CodeBlockView::kCopyIconSize, f.view->copyButton()->height());
    QTest::mouseClick(f.view.get(), Qt::LeftButton, {}, icon.center());
    EXPECT_FALSE(f.view->copied());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("what was there before"));

    QTest::mouseClick(f.view->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
    EXPECT_TRUE(f.view->copied());
    EXPECT_EQ(f.view->copyButton()->text(), MarkdownStrings::codeCopiedLabel());
    EXPECT_EQ(copiedCalls, 1);

    // Highlighting changes nothing of what is copied.
    QCoreApplication::sendPostedEvents();
    f.highlighter.answerNext();
    // Emptied first, so the text found afterwards must come from the second copy and not from the
    // click above.
    QGuiApplication::clipboard()->clear();
    f.view->copyCode();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), code);
    // Calling copyCode directly reports to the callback just as the click did.
    EXPECT_EQ(copiedCalls, 2);
}

TEST(CodeBlockViewTest, ABlockWithoutLanguageStillCopies) {
    Fixture f(QStringLiteral("x = 1\n"), QString());
    EXPECT_TRUE(f.view->language().isEmpty());
    QTest::mouseClick(f.view->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("x = 1\n"));
}

TEST(CodeBlockViewTest, GrowingCodeShowsAtOnceAndTakesItsColoursAsTheyArrive) {
    Fixture f(QStringLiteral("a = 1\n"));
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(f.highlighter.pendingCodes(), QStringList{QStringLiteral("a = 1\n")});
    // Both changes arrive while the first request is still waiting. The text shows at once, but
    // the middle version is never sent for highlighting: after the answer, the one request pending
    // is for the newest code.
    f.view->setCode(QStringLiteral("a = 1\nb = 2\n"));
    f.view->setCode(QStringLiteral("a = 1\nb = 2\nc = 3\n"));
    EXPECT_EQ(f.view->codeArea()->code(), QStringLiteral("a = 1\nb = 2\nc = 3\n"));
    EXPECT_TRUE(f.view->codeArea()->formats().isEmpty());

    f.highlighter.answerNext();
    // The older highlight colours what it covers; the rest takes its base colour.
    QList<QTextLayout::FormatRange> formats = f.view->codeArea()->formats();
    // The answer covers the first line, 6 characters with its line end. The whole code has 18, but
    // its last line end is not part of the formatted text, so the second range is 17 - 6 = 11
    // long.
    ASSERT_EQ(formats.size(), 2);
    EXPECT_EQ(formats[0].start, 0);
    EXPECT_EQ(formats[0].length, 6);
    EXPECT_EQ(formats[1].start, 6);
    EXPECT_EQ(formats[1].length, 11);

    ASSERT_EQ(f.highlighter.pendingCodes(), QStringList{QStringLiteral("a = 1\nb = 2\nc = 3\n")});
    f.highlighter.answerNext();
    formats = f.view->codeArea()->formats();
    ASSERT_EQ(formats.size(), 1);
    // Now a single range spans all three lines: 18 characters less the final line end.
    EXPECT_EQ(formats[0].length, 17);
}

TEST(CodeBlockViewTest, ALongLineScrollsSidewaysAndTheBlockIsAsTallAsItsLines) {
    const QString longLine = QStringLiteral("values = [") + QString(200, u'9') + QStringLiteral("]\n");
    Fixture f(QStringLiteral("first = 1\n") + longLine + QStringLiteral("last = 3\n"));
    CodeTextArea* area = f.view->codeArea();
    // The line end after the last line opens no fourth line, so the height is that of three lines
    // and the padding above and below.
    EXPECT_EQ(area->height(), 3 * int(CodeTextArea::kLineHeight) + 2 * CodeTextArea::kPadding);
    EXPECT_EQ(f.view->height(), f.view->headerHeight() + area->height());
    EXPECT_GT(area->contentWidth(), kWidth);
    ASSERT_TRUE(area->scrollBar()->isVisible());
    // The visible width is the view's width less the padding on both sides; what the content has
    // beyond that, rounded up to whole pixels, is the scroll range.
    EXPECT_EQ(area->scrollBar()->maximum(),
              int(std::ceil(area->contentWidth())) - (kWidth - 2 * CodeTextArea::kPadding));

    // An angle delta of -240 is two wheel notches of 120, here on the horizontal axis; the
    // negative sign moves the view towards the end of the line.
    QWheelEvent sideways(QPointF(50, 50), area->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(-240, 0), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &sideways);
    EXPECT_GT(area->scrollOffset(), 0);

    Fixture narrow(QStringLiteral("short\n"));
    EXPECT_FALSE(narrow.view->codeArea()->scrollBar()->isVisible());
    EXPECT_EQ(narrow.view->codeArea()->height(), int(CodeTextArea::kLineHeight) + 2 * CodeTextArea::kPadding);
}

TEST(CodeBlockViewTest, SwitchingTheAppearanceHighlightsWithTheOtherVariant) {
    Fixture f(QStringLiteral("x = 1\n"));
    // Changed in the fixture's context after the view was built, and the view must still pick it
    // up for its next highlight.
    f.context.config.codeBlockConfig.theme = CodeBlockTheme::Named::xcode;
    platform::AppearanceValue::shared().setForced(platform::Appearance::light);
    f.view->setCode(QStringLiteral("x = 2\n"));
    QCoreApplication::sendPostedEvents();
    platform::AppearanceValue::shared().setForced(platform::Appearance::dark);
    QCoreApplication::sendPostedEvents();
    // However many changes came in, one request is waiting at a time. The next is made after this
    // one is answered, and it has to carry the newest code and the dark colours.
    ASSERT_EQ(f.highlighter.pending().size(), 1u);
    f.highlighter.answerNext();
    ASSERT_EQ(f.highlighter.pending().size(), 1u);
    // Copied out, so that releasing the forced appearance on the next line cannot alter what is
    // compared.
    const HighlightRequest request = f.highlighter.pending().front().request;
    platform::AppearanceValue::shared().setForced(std::nullopt);
    EXPECT_EQ(request.code, QStringLiteral("x = 2\n"));
    EXPECT_EQ(request.colors, CodeBlockTheme(CodeBlockTheme::Named::xcode).highlightColors(AppAppearance::dark));
}

TEST(CodeBlockViewTest, AHighlightNeverTouchesAViewThatIsGone) {
    MarkdownContext context;
    // No highlighter is passed here, so the view uses its default one and the work is not under
    // the test's control.
    auto view = std::make_unique<CodeBlockView>(context, nullptr);
    view->setBlock({QStringLiteral("0"), QString(), QStringLiteral("for i in range(3):\n    print(i)\n")});
    QCoreApplication::sendPostedEvents();
    // Makes sure that a highlight is really under way when the view is destroyed; otherwise the
    // test would prove nothing.
    ASSERT_TRUE(view->taskManager()->isProcessing());
    view.reset();

    // A later block's highlight arriving means the earlier one was answered to nobody.
    CodeBlockView later(context, nullptr);
    later.setBlock({QStringLiteral("1"), QString(), QStringLiteral("x = 1\n")});
    ASSERT_TRUE(waitForHighlight([&] { return later.codeArea()->highlight().has_value(); }));
    EXPECT_EQ(later.codeArea()->highlight()->text, QStringLiteral("x = 1\n"));
}

TEST(CodeBlockViewTest, ACodeAreaThatChangedDrawsWhatAFreshOneDraws) {
    const QString longLine = QStringLiteral("values = [") + QString(60, u'9') + QStringLiteral("]\n");
    const QString code = QStringLiteral("a = 1\nb = 2\n");
    // The first line keyword-coloured, the second in another colour: only the last step recolours
    // a line whose text stayed the same.
    HighlightedCode highlight;
    highlight.text = code;
    // The runs join without a gap over all 12 characters: 0 to 1, 1 to 6, and the second line from
    // 6 to 12.
    for (const auto& [start, length, color] : {std::tuple{0, 1, Qt::blue}, {1, 5, Qt::darkGray}, {6, 6, Qt::red}}) {
        HighlightRun run;
        run.start = start;
        run.length = length;
        run.color = QColor(color);
        highlight.runs.push_back(run);
    }
    highlight.baseColor = QColor(Qt::darkGray);

    MarkdownContext context;
    CodeTextArea changed(context, nullptr);
    changed.resize(kWidth, changed.sizeHint().height());
    changed.setCode(QStringLiteral("a = 1\n") + longLine);
    // Dropping the long line must also drop its width. The next call adds just the final line end,
    // and the highlight after it changes colours but no text, so leftovers of any step would show
    // in the comparison.
    changed.setCode(QStringLiteral("a = 1\nb = 2"));
    changed.setCode(code);
    changed.setHighlight(highlight);

    // The colours come first here, so that every line is laid out once, with them.
    CodeTextArea fresh(context, nullptr);
    fresh.setHighlight(highlight);
    fresh.setCode(code);

    // Fails if the width of the removed long line is still remembered.
    EXPECT_EQ(changed.contentWidth(), fresh.contentWidth());
    EXPECT_EQ(changed.formats(), fresh.formats());
    // Both areas need the same size before they are grabbed, because images of different sizes are
    // never equal.
    changed.resize(kWidth, changed.sizeHint().height());
    fresh.resize(kWidth, fresh.sizeHint().height());
    EXPECT_EQ(changed.grab().toImage(), fresh.grab().toImage());
}
