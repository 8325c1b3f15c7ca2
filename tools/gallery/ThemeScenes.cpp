// The panel theme in the gallery: palette steps, tokens, named icons, the ghost button, the card.
#include "Gallery.h"

#include "icons/VaskIconView.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownPipeline.h"
#include "widgets/translation/TranslationMarkdownStyle.h"
#include "widgets/theme/GhostButton.h"
#include "widgets/theme/LayeredShadowModifier.h"
#include "widgets/theme/PhIcon.h"
#include "widgets/theme/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

using namespace vontel::widgets;

namespace {

// Puts the theme's parts in front of the gallery as five scenes: colour swatches, a row of icons,
// a ghost button, a translated document and a card. The builder functions and widget classes here
// each make one scene's widget, and the registration at the end ties them to names, sizes and
// variants. Only the ghost button has variants; they share one build step and differ in what is
// done to the finished widget afterwards. A swatch refers to its colour instead of copying it, so
// the colour must live as long as the swatch.
struct Swatch {
    const char* name;
    const Color& color;
};

// The 25 palette steps, then the tokens with a value of their own.
class PaletteSwatches : public QWidget {
public:
    // Nine columns of 62 and three rows. The last row starts at 128, its box ends at 172 and its
    // label at 188, which fits the height of 196.
    QSize sizeHint() const override { return {9 * 62, 3 * 62 + 10}; }

protected:
    void paintEvent(QPaintEvent*) override {
        // With 27 entries the three rows are exactly full. One more would start a fourth row at
        // 192, which the size hint leaves no room for, so the hint has to grow with the list.
        const Swatch swatches[] = {
            {"amber9", Color::amber9()},   {"amber11", Color::amber11()}, {"blue9", Color::blue9()},
            {"blue11", Color::blue11()},   {"blueA9", Color::blueA9()},   {"green9", Color::green9()},
            {"green11", Color::green11()}, {"green12", Color::green12()}, {"greenA2", Color::greenA2()},
            {"greenA3", Color::greenA3()}, {"greenA4", Color::greenA4()}, {"red9", Color::red9()},
            {"red11", Color::red11()},     {"red12", Color::red12()},     {"redA2", Color::redA2()},
            {"sand7", Color::sand7()},     {"sand9", Color::sand9()},     {"sand11", Color::sand11()},
            {"sand12", Color::sand12()},   {"sandA2", Color::sandA2()},   {"sandA3", Color::sandA3()},
            {"sandA4", Color::sandA4()},   {"sandA5", Color::sandA5()},   {"sandA9", Color::sandA9()},
            {"sandA12", Color::sandA12()}, {"amberBg", Theme::Amber::bgSubtle()}, {"panelBg", Theme::Panel::bg()},
        };
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        for (int i = 0; i < int(std::size(swatches)); ++i) {
            // The column is the remainder and the row the quotient of the index by nine. Entry 10
            // lands in column 1 of row 1, with its box at x 64 and y 64. Boxes are 56 wide in
            // steps of 62, which leaves a gap of 6, and the 20 below each box holds its label.
            const QRectF box((i % 9) * 62 + 2, (i / 9) * 64, 56, 44);
            p.setPen(QPen(Theme::Neutral::borderStrong().resolved(), 1));
            p.setBrush(swatches[i].color.resolved());
            p.drawRoundedRect(box, 6, 6);
            p.setPen(Theme::Neutral::textLow().resolved());
            p.drawText(QRectF(box.left(), box.bottom() + 2, box.width(), 14), Qt::AlignCenter, swatches[i].name);
        }
    }
};

QWidget* iconRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(14);
    const Color* colours[] = {&Theme::Blue::textLow(), &Theme::Green::solid(), &Theme::Amber::textLow(),
                              &Theme::Amber::solid(), &Theme::Red::solid()};
    int i = 0;
    for (const QString& name : PhIcon::names()) {
        auto* icon = new PhIcon(name, 28);
        // The colours repeat when there are more names than colours: the sixth icon gets the first
        // colour again. Inserting a name therefore shifts the colour of the icons after it.
        icon->setForeground(*colours[i++ % std::size(colours)]);
        layout->addWidget(icon);
    }
    return row;
}

GhostButton* ghostCopyButton() {
    auto* glyph = new vontel::icons::VaskIconView(vontel::icons::VaskIcon::copy1, vontel::icons::VaskIconWeight::outline,
                                                  15, 1.4);
    // The colour is resolved once, here, so the glyph keeps the value that was current when the
    // button was built.
    glyph->setForeground(Theme::Neutral::textLow().resolved());
    auto* button = new GhostButton(glyph);
    // Comes to 36 by 36, the same as the size given for the scene; change the two together.
    button->setFixedSize(20 + 2 * 8, 20 + 2 * 8);
    return button;
}

// The analysis card as the panel draws it: the warm fill under the layered card shadows.
class Card : public QWidget {
public:
    Card() {
        // The widget takes ownership of the effect. The effect gets both the light and the dark
        // shadow, so the card does not choose between them.
        setGraphicsEffect(new LayeredShadowModifier(Theme::Shadow::cardLight(), Theme::Shadow::cardDark()));
        auto* layout = new QHBoxLayout(this);
        // In the scene's 280 by 44 these margins leave 256 by 20 for the icon and the title.
        layout->setContentsMargins(12, 12, 12, 12);
        auto* icon = new PhIcon(QStringLiteral("hand-waving-fill"), 14);
        icon->setForeground(Theme::Amber::textLow());
        layout->addWidget(icon);
        auto* title = new QLabel(QStringLiteral("Good to know"));
        title->setTextFormat(Qt::PlainText);
        QPalette palette = title->palette();
        // Fixed when the card is built, whereas the fill behind it is resolved anew on every
        // paint.
        palette.setColor(QPalette::WindowText, Theme::Amber::textLow().resolved());
        title->setPalette(palette);
        // The stretch gives the title all the width the icon leaves, which keeps the icon at the
        // left edge.
        layout->addWidget(title, 1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the fill.
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::Amber::bgSubtle().resolved());
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// A translation as the panel renders it, in the translation's style.
QWidget* translationDocument(const vontel::gallery::SceneState& state) {
    const bool chinese = state.language == vontel::AppLanguage::zhHans;
    const QString text = chinese ? QStringLiteral(
        "# 会议纪要\n\n## 决定\n\n我们决定**下周一**发布新版本，并在 `release` 分支上冻结代码。\n\n"
        "> 发布前请再检查一次翻译。\n\n1. 更新说明\n2. 通知用户\n\n| 项目 | 负责人 |\n|---|---|\n| 文档 | 小王 |\n\n"
        "详情见[计划](https://example.com)。")
                                 : QStringLiteral(
        "# Meeting notes\n\n## Decision\n\nWe decided to ship the new version **next Monday** and freeze the "
        "`release` branch.\n\n> Please check the translation once more before the release.\n\n1. Update the notes\n"
        "2. Tell the users\n\n| Item | Owner |\n|---|---|\n| Docs | Wang |\n\nSee the [plan](https://example.com).");
    // The same configuration goes to the Markdown step and to the view, so the text is prepared
    // and laid out by one set of styles.
    const auto config = TranslationMarkdownStyle::renderConfig(false);
    const vontel::markdown::LaTexPreProcessorImpl preprocessor;
    auto* view = new vontel::markdown::DocumentView(vontel::markdown::renderMarkdown(preprocessor, text, config), config,
                                                    nullptr);
    constexpr int kWidth = 408;
    // Wrapping makes the height depend on the width, so the width is chosen first and the view
    // asked how tall it is at 408. The Chinese and English texts can thus end up with different
    // heights, each shown whole.
    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
    return view;
}

} // namespace

VONTEL_GALLERY_SCENES(theme) {
    using vontel::gallery::SceneState;
    scenes.add({.name = QStringLiteral("palette"), .build = [](const SceneState&) { return new PaletteSwatches; }});
    scenes.add({.name = QStringLiteral("icons"), .build = [](const SceneState&) { return iconRow(); }});
    scenes.add({.name = QStringLiteral("ghost-button"),
                .variants = {QStringLiteral("rest"), QStringLiteral("hovered"), QStringLiteral("pressed")},
                .build = [](const SceneState&) { return ghostCopyButton(); },
                .prepare =
                    [](QWidget* widget, const SceneState& state) {
                        // There is no return here: the hovered case goes on to the next test and
                        // leaves there, as the resting one does.
                        if (state.variant == QLatin1String("hovered"))
                            vontel::gallery::hover(widget);
                        if (state.variant != QLatin1String("pressed"))
                            return;
                        vontel::gallery::press(widget);
                        // Moves the animation straight to its end, so the picture shows the
                        // finished pressed look and not whichever frame was reached when it was
                        // taken.
                        auto* animation = widget->findChild<QVariantAnimation*>();
                        animation->setCurrentTime(animation->duration());
                    },
                .size = QSize(36, 36)});
    scenes.add({.name = QStringLiteral("translation-style"), .build = translationDocument});
    // The card's shadow falls outside its own rectangle, so the margins keep space around it, with
    // the most below.
    scenes.add({.name = QStringLiteral("card"),
                .build = [](const SceneState&) { return new Card; },
                .size = QSize(280, 44),
                .margins = QMargins(32, 24, 32, 40)});
}
