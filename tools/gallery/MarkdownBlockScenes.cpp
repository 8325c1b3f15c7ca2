// Formulas and tables in the gallery: inline formulas in a paragraph, closing marks after formulas
// in narrow columns, display formulas, formulas that do not parse and display formulas shown as
// written, and narrow and wide tables.
#include "Gallery.h"

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/AnimationClock.h"
#include "markdown/ui/MarkdownPipeline.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/table/TableView.h"

#include <QApplication>

using namespace vontel;
using namespace vontel::gallery;
using namespace vontel::markdown;

namespace {

// Width of every whole-document scene, and of the container that holds the narrow columns. It must
// stay above the widest of those columns, 210, or their right edges would fall outside the
// container.
constexpr int kWidth = 560;

// Shared by parsing and display, so both work from the same settings; a scene that needs something
// different derives it from this value, as the fading table does.
MarkdownRenderConfig config() {
    return MarkdownRenderConfig::defaultConfig().withBlockSpacing(MarkdownRenderConfig::defaultBlockSpacing);
}

// Renders Markdown into a view exactly as tall as its content at kWidth, so nothing is cut off.
// The view is created without a parent, so whoever receives the pointer has to take ownership.
QWidget* document(const QString& markdown) {
    const LaTexPreProcessorImpl preprocessor;
    auto* view = new DocumentView(renderMarkdown(preprocessor, markdown, config()), config(), nullptr);
    // The height depends on how the text wraps, so it is asked for at the same width that is then
    // fixed.
    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
    return view;
}

// The same paragraph in columns of several widths, so that lines end right after its formulas,
// whose closing marks must stay with them.
QWidget* formulasBeforeClosingMarks(const SceneState& state) {
    const bool chinese = state.language == AppLanguage::zhHans;
    // A citation pill keeps its closing marks on its line like a formula.
    const QString cite = QStringLiteral(
        "[9F742443](https://en.wikipedia.org/?citationMarker=9F742443&citationTitle=Wikipedia&citationA11yValue=Wikipedia)");
    // The closing marks stand directly against each formula and each %1, with no space between. A
    // single arg() call is enough because it replaces every occurrence of %1, and it applies to
    // whichever language was chosen.
    const QString markdown =
        QString::fromUtf8(chinese ? "结果为 \\(x^2\\)。随后取 \\(\\eta\\)，再按 \\(\\theta_{t+1}\\) 更新（见 \\(f(x)\\)）；最后得到 \\(y\\)。"
                                    "据报道%1。另见（维基%1），"
                                  : "The result is \\(x^2\\). Then take \\(\\eta\\), update \\(\\theta_{t+1}\\) (see \\(f(x)\\)); "
                                    "the last is \\(y\\). As reported%1. See (the wiki%1),")
            .arg(cite);
    const LaTexPreProcessorImpl preprocessor;
    auto* columns = new QWidget;
    int y = 0;
    for (int width : {130, 150, 170, 190, 210}) {
        // Each width gets its own view, built from the same text and parented to the container,
        // which deletes them all along with itself.
        auto* view = new DocumentView(renderMarkdown(preprocessor, markdown, config()), config(), nullptr, columns);
        const int height = view->heightForWidth(width);
        view->setGeometry(0, y, width, height);
        // Stacks the views with a gap of 12. With heights of 100 and 80, the second view starts at
        // 112 and the third at 204. The last view adds its gap too, so the container ends 12 below
        // it.
        y += height + 12;
    }
    columns->setFixedSize(kWidth, y);
    return columns;
}

// Returns the Markdown for one variant. Any name other than the two tested here falls through to
// the formulas that do not typeset, so a new variant needs its own branch before the final return.
QString formulas(const SceneState& state) {
    const bool chinese = state.language == AppLanguage::zhHans;
    if (state.variant == QLatin1String("paragraph")) {
        return QString::fromUtf8(
            chinese ? "二次方程 \\(ax^2 + bx + c = 0\\) 的根为 \\(x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}\\)，"
                      "判别式 \\(\\Delta = b^2 - 4ac\\) 决定根的个数；当 \\(\\Delta < 0\\) 时，"
                      "两根为共轭复数 \\(x_{1,2} = \\alpha \\pm i\\beta\\)。求和 \\(\\sum_{k=1}^{n} k\\) 也可以写在行内。"
                    : "The roots of \\(ax^2 + bx + c = 0\\) are \\(x = \\frac{-b \\pm \\sqrt{b^2 - 4ac}}{2a}\\), "
                      "and the discriminant \\(\\Delta = b^2 - 4ac\\) tells how many there are; when "
                      "\\(\\Delta < 0\\) they are the conjugates \\(x_{1,2} = \\alpha \\pm i\\beta\\). A sum such as "
                      "\\(\\sum_{k=1}^{n} k\\) fits inside a line too.");
    }
    // Blank lines around each $$ block keep it apart from the text as a block of its own. Four
    // backslashes in the literal reach the parser as two, the LaTeX row break inside the matrices.
    if (state.variant == QLatin1String("display")) {
        return QString::fromUtf8(
            chinese ? "高斯积分：\n\n$$\n\\int_{-\\infty}^{\\infty} e^{-x^2} \\, dx = \\sqrt{\\pi}\n$$\n\n"
                      "矩阵与求和：\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}^{-1} = "
                      "\\frac{1}{ad - bc} \\begin{pmatrix} d & -b \\\\ -c & a \\end{pmatrix}\n$$\n\n"
                      "$$\n\\sum_{n=1}^{\\infty} \\frac{1}{n^2} = \\frac{\\pi^2}{6}\n$$\n"
                    : "The Gaussian integral:\n\n$$\n\\int_{-\\infty}^{\\infty} e^{-x^2} \\, dx = \\sqrt{\\pi}\n$$\n\n"
                      "A matrix and a sum:\n\n$$\n\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}^{-1} = "
                      "\\frac{1}{ad - bc} \\begin{pmatrix} d & -b \\\\ -c & a \\end{pmatrix}\n$$\n\n"
                      "$$\n\\sum_{n=1}^{\\infty} \\frac{1}{n^2} = \\frac{\\pi^2}{6}\n$$\n");
    }
    // Formulas the typesetter refuses show their source as code: inline on the line, a display
    // formula with its lines, wrapped at the column's width.
    return QString::fromUtf8(
        chinese ? "范数 \\(\\lVert \\theta \\rVert^2\\) 无法排版，显示为源码；其后的 \\(x^2\\) 照常显示，"
                  "\\(\\operatorname{softmax}(z)\\) 同样显示为源码。\n\n"
                  "$$\n\\begin{align*}\nf(\\theta_{t+1}) &\\le f(\\theta_t) - \\frac{1}{2L} \\lVert \\nabla f(\\theta_t) "
                  "\\rVert^2 \\\\\n&= \\boxed{c}\n\\end{align*}\n$$\n\n"
                  "$$\n\\frac{1}{\n$$\n\n上方是两个无法解析的行间公式。"
                : "The norm \\(\\lVert \\theta \\rVert^2\\) does not typeset and shows as its source, while "
                  "\\(x^2\\) after it shows as usual, and \\(\\operatorname{softmax}(z)\\) shows as its source too.\n\n"
                  "$$\n\\begin{align*}\nf(\\theta_{t+1}) &\\le f(\\theta_t) - \\frac{1}{2L} \\lVert \\nabla f(\\theta_t) "
                  "\\rVert^2 \\\\\n&= \\boxed{c}\n\\end{align*}\n$$\n\n"
                  "$$\n\\frac{1}{\n$$\n\nTwo display formulas that do not parse sit above this line.");
}

// Display formulas the typesetter refuses, each shown as the model wrote it: both kinds of
// delimiter, on one line and over several, commands the typesetter would have adapted, in a list.
QString displaySources(const SceneState& state) {
    const bool chinese = state.language == AppLanguage::zhHans;
    // The markers start at %2 because the first heading is joined on in front instead. arg() with
    // three strings fills the lowest marker first, so they land in %2, %3 and %4 in that order.
    // The three spaces before the last formula match the width of "1. " and keep it inside the
    // list item. Within this function the name hides formulas() above.
    const QString formulas = QStringLiteral(
        "$$\\lVert x \\rVert_2 \\le \\boxed{1}$$\n\n%2\n\n"
        "$$\n\\begin{align*}\nf'(\\theta) &= \\lVert \\nabla f(\\theta) \\rVert^2 \\\\\n&\\le \\dfrac{1}{2L}\n"
        "\\end{align*}\n$$\n\n%3\n\n\\[\\lVert v \\rVert = \\sqrt{v \\cdot v}\\]\n\n"
        "1. %4\n\n   \\[\n   \\lVert A \\rVert_F\n   \\]\n");
    if (chinese) {
        return QStringLiteral("双美元符号，写在一行：\n\n") +
               formulas.arg(QString::fromUtf8("写成多行，按模型的写法显示："), QString::fromUtf8("方括号："),
                            QString::fromUtf8("列表项中的公式："));
    }
    return QStringLiteral("Between double dollars, on one line:\n\n") +
           formulas.arg(QStringLiteral("Over several lines, as the model wrote them:"),
                        QStringLiteral("Between square brackets:"), QStringLiteral("In a list item:"));
}

// Returns the Markdown for one table. Variants not tested for, "narrow" among them, get the small
// optimiser table at the end. A delimiter cell such as --: aligns its column to the right.
QString table(const SceneState& state) {
    const bool chinese = state.language == AppLanguage::zhHans;
    if (state.variant == QLatin1String("wide")) {
        return QString::fromUtf8(
            chinese ? "| 模型 | 参数量 | 上下文 | 说明 |\n|---|--:|--:|---|\n"
                      "| 小型 | 7B | 8K | 适合在笔记本电脑上运行，响应快，但在长文档和复杂推理上表现一般 |\n"
                      "| 大型 | 70B | 128K | 需要多块显卡，擅长长文档摘要、代码生成和多步推理，成本也更高 |\n"
                    : "| Model | Parameters | Context | Notes |\n|---|--:|--:|---|\n"
                      "| Small | 7B | 8K | Runs on a laptop and answers quickly, but struggles with long documents and "
                      "multi-step reasoning |\n"
                      "| Large | 70B | 128K | Needs several GPUs; good at summarising long documents, writing code and "
                      "reasoning in steps, at a higher cost |\n");
    }
    // Four columns at the two hundred points named in the cell text come to 800, well over the 560
    // of the document.
    if (state.variant == QLatin1String("scrolling")) {
        const QString cell = chinese ? QStringLiteral("每一列最多两百点宽，超出的文字换行显示")
                                     : QStringLiteral("each column is at most two hundred points wide");
        // Ends with the opening bar of the body row; each pass of the loop then adds a cell and
        // its closing bar. The loop count has to match the four header columns.
        QString markdown = QStringLiteral("| A | B | C | D |\n|---|---|---|---|\n|");
        for (int c = 0; c < 4; ++c)
            markdown += QLatin1Char(' ') + cell + QStringLiteral(" |");
        return markdown + QLatin1Char('\n');
    }
    if (state.variant == QLatin1String("formulas")) {
        return QString::fromUtf8(chinese ? "| 函数 | 导数 |\n|---|---|\n| \\(x^n\\) | \\(n x^{n-1}\\) |\n"
                                           "| \\(\\sin x\\) | \\(\\cos x\\) |\n| 指数 \\(e^x\\) | 不变 |\n"
                                         : "| Function | Derivative |\n|---|---|\n| \\(x^n\\) | \\(n x^{n-1}\\) |\n"
                                           "| \\(\\sin x\\) | \\(\\cos x\\) |\n| exponential \\(e^x\\) | itself |\n");
    }
    return QString::fromUtf8(chinese ? "| 优化器 | 学习率 | 速度 |\n|--------|------:|------|\n| SGD | 0.1 | 慢 |\n"
                                       "| Adam | 0.001 | 快 |\n"
                                     : "| Optimiser | Rate | Speed |\n|-----------|-----:|-------|\n| SGD | 0.1 | slow |\n"
                                       "| Adam | 0.001 | fast |\n");
}

// One clock shared by the build and prepare steps of the fading scene, which have no other way to
// pass it on. Being static, it also outlives the function that hands its address to the view.
ManualAnimationClock& fadeClock() {
    static ManualAnimationClock clock;
    return clock;
}

// A table whose cells are part way through their glyph fade, on a stopped clock (moved once the
// cells are on screen and have started).
QWidget* fadingTable(const SceneState& state) {
    ManualAnimationClock& clock = fadeClock();
    // The gallery reduces motion for settled images; this scene wants the fade until it is shown.
    platform::AppearanceValue::shared().setReduceMotion(false);
    const LaTexPreProcessorImpl preprocessor;
    const MarkdownRenderConfig animated = config().withShouldAnimateText(true);
    // The clock keeps its value between builds, so after an earlier fading scene it would still
    // stand at 0.12. Resetting it makes every fade start from zero.
    clock.set(0);
    auto* view = new DocumentView(renderMarkdown(preprocessor, table(state), animated), animated, nullptr);
    // Replaces the view's clock before it is returned, so the fade advances only when prepare
    // moves the time.
    view->setAnimationClock(&clock);
    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
    return view;
}

}  // namespace

VONTEL_GALLERY_SCENES(table) {
    scenes.add({.name = "views",
                .variants = {"narrow", "wide", "scrolling", "formulas"},
                .build = [](const SceneState& state) { return document(table(state)); }});
    // Shows the table after its expanded state has been toggled, which can only happen once the
    // view exists.
    scenes.add({.name = "actions",
                .build = [](const SceneState& state) { return document(table(state)); },
                .prepare = [](QWidget* view, const SceneState&) {
                    // Takes the first table found in the view, so this scene relies on table()
                    // producing one for whatever state it is given.
                    auto* tableView = view->findChild<TableView*>();
                    tableView->toggleExpanded();
                    // Lets events queued by the toggle run before the height is measured again.
                    QApplication::processEvents();
                    // document() fixed the height for the table as first built, so it has to be
                    // fixed anew after the toggle.
                    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
                }});
    scenes.add({.name = "fading", .build = fadingTable, .prepare = [](QWidget*, const SceneState&) {
                    // The cells started at 0, so they are caught exactly 0.12 into the fade on
                    // every run, however long drawing took.
                    fadeClock().set(0.12);
                    // Puts back the reduced motion that fadingTable() switched off. The setting is
                    // shared, so without this later scenes would be built with motion on.
                    platform::AppearanceValue::shared().setReduceMotion(true);
                }});
}

VONTEL_GALLERY_SCENES(formula) {
    scenes.add({.name = "views",
                .variants = {"paragraph", "closing-marks", "display", "broken"},
                .build = [](const SceneState& state) {
                    // This variant needs several views side by side in one container, so it
                    // bypasses formulas(), which only supplies text for a single document.
                    return state.variant == QLatin1String("closing-marks") ? formulasBeforeClosingMarks(state)
                                                                           : document(formulas(state));
                }});
}

VONTEL_GALLERY_SCENES(display) {
    // With no variants listed, only the language changes what this scene shows.
    scenes.add({.name = "formula-source",
                .build = [](const SceneState& state) { return document(displaySources(state)); }});
}
