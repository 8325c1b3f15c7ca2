// Formulas and tables in the gallery: inline formulas in a paragraph, display formulas, a formula
// that does not parse, and narrow and wide tables.
#include "Gallery.h"

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownPipeline.h"

using namespace vontel;
using namespace vontel::gallery;
using namespace vontel::markdown;

namespace {

constexpr int kWidth = 560;

MarkdownRenderConfig config() {
    return MarkdownRenderConfig::defaultConfig().withBlockSpacing(MarkdownRenderConfig::defaultBlockSpacing);
}

QWidget* document(const QString& markdown) {
    const LaTexPreProcessorImpl preprocessor;
    auto* view = new DocumentView(renderMarkdown(preprocessor, markdown, config()), config(), nullptr);
    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
    return view;
}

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
    // A formula the typesetter refuses keeps no room: the words close up around it, and a display
    // formula leaves only its row of one point between the blocks.
    return QString::fromUtf8(
        chinese ? "未闭合的公式 \\(\\frac{1}{\\) 不显示，其后的 \\(x^2\\) 照常显示。\n\n$$\n\\frac{1}{\n$$\n\n"
                  "上方是一个无法解析的行间公式。"
                : "An unclosed formula \\(\\frac{1}{\\) shows nothing, while \\(x^2\\) after it shows as usual.\n\n"
                  "$$\n\\frac{1}{\n$$\n\nA display formula that does not parse sits above this line.");
}

}  // namespace

VONTEL_GALLERY_SCENES(formula) {
    scenes.add({.name = "views",
                .variants = {"paragraph", "display", "broken"},
                .build = [](const SceneState& state) { return document(formulas(state)); }});
}
