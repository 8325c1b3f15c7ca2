// The code block view in the gallery: the default theme in several languages, a named theme on
// its own background, a block without a fence language, and a long line scrolled sideways. Each
// scene waits for its highlight before it is drawn, except the plain ones, which show code before
// (or without) its highlight.
#include "Gallery.h"

#include "markdown/highlight/HighlightJsEngine.h"
#include "markdown/models/HighlightStyleSheet.h"
#include "markdown/ui/code/CodeBlockView.h"
#include "markdown/ui/code/CodeTextArea.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

using namespace vontel;
using namespace vontel::gallery;
using namespace vontel::markdown;

namespace {

constexpr int kWidth = 520;
// Upper limit of the wait for one scene. When it runs out the scene is still drawn, with whatever
// the view shows by then.
constexpr int kHighlightWaitMs = 30000;

// The variant is both the key for looking up a sample and a part of the image's file name. The
// language is what the fence would name, and an empty one stands for a fence without a language.
struct Sample {
    const char* variant;
    const char* language;
    const char* code;
};

// The order counts twice: the first entry is the fallback of sampleFor, and the gallery lists the
// variants in this sequence.
const Sample kSamples[] = {
    {"python", "python",
     "import math\n\n"
     "def step(theta: float, grad: float, lr: float = 0.01) -> float:\n"
     "    \"\"\"One gradient-descent step.\"\"\"\n"
     "    return theta - lr * grad  # move against the gradient\n\n"
     "class Adam:\n"
     "    def __init__(self, beta=0.9):\n"
     "        self.beta = beta\n"},
    {"javascript", "js",
     "const express = require('express');\n"
     "const app = express();\n\n"
     "app.get('/items/:id', async (req, res) => {\n"
     "  const item = await db.find(req.params.id);\n"
     "  if (!item) return res.status(404).json({ error: 'not found' });\n"
     "  res.json(item);\n"
     "});\n"},
    {"json", "", "{\n  \"model\": \"gpt-4o\",\n  \"temperature\": 0.2,\n  \"stream\": true,\n  \"stop\": [\"\\n\\n\", null]\n}\n"},
    {"long-line", "cpp",
     "#include <cstdio>\n\n"
     "int main() {\n"
     "    std::printf(\"%s\\n\", \"This line is far too long for the column, so the code area scrolls sideways "
     "instead of wrapping it\");\n"
     "    return 0;\n"
     "}\n"},
    {"plain", "python",
     "def mean(values: list[float]) -> float:\n"
     "    \"\"\"Shown before its colours arrive.\"\"\"\n"
     "    return sum(values) / len(values)  # plain\n"},
    {"plain-github-theme", "python",
     "def mean(values: list[float]) -> float:\n"
     "    \"\"\"Shown before its colours arrive.\"\"\"\n"
     "    return sum(values) / len(values)  # plain\n"},
    {"xcode-theme", "swift",
     "import Foundation\n\n"
     "struct Item: Codable {\n"
     "    let name: String\n"
     "    var price: Double = 0\n"
     "}\n\n"
     "guard let url = URL(string: \"https://example.com\") else { fatalError() }\n"},
};

const Sample& sampleFor(const QString& variant) {
    for (const Sample& sample : kSamples) {
        if (variant == QLatin1String(sample.variant))
            return sample;
    }
    // A variant that matches no entry gets the python sample instead of failing.
    return kSamples[0];
}

// The xcode theme with the card in its own background and header colours.
CodeBlockConfig xcodeConfig() {
    const CodeBlockTheme theme(CodeBlockTheme::Named::xcode);
    // The card colours are read out of the theme's own style sheets, one per appearance, so they
    // follow the theme without being repeated here.
    const HighlightStyleSheet light = HighlightStyleSheet::parse(theme.highlightColors(AppAppearance::light).styleSheet);
    const HighlightStyleSheet dark = HighlightStyleSheet::parse(theme.highlightColors(AppAppearance::dark).styleSheet);
    CodeBlockConfig config{theme, std::nullopt, std::nullopt};
    // A style sheet may lack either colour. The fallbacks are opposites, white behind black in
    // light and black behind white in dark, so the text stays legible when both are absent.
    config.backgroundColor = Color::dynamic(light.background().value_or(Qt::white), dark.background().value_or(Qt::black));
    config.foregroundColor = Color::dynamic(light.baseColor().value_or(Qt::black), dark.baseColor().value_or(Qt::white));
    return config;
}

const MarkdownContext& contextFor(const QString& variant) {
    // The three contexts are built once and never deleted, so the reference returned here stays
    // valid however long a view holds it.
    static const MarkdownContext* const standard = new MarkdownContext;
    static const MarkdownContext* const xcode = [] {
        auto* context = new MarkdownContext;
        context->config.codeBlockConfig = xcodeConfig();
        return context;
    }();
    // A light theme on the default (dark) card: plain code takes the theme's colour for dark.
    static const MarkdownContext* const github = [] {
        auto* context = new MarkdownContext;
        context->config.codeBlockConfig.theme = CodeBlockTheme::Named::github;
        return context;
    }();
    if (variant == QLatin1String("xcode-theme"))
        return *xcode;
    return variant == QLatin1String("plain-github-theme") ? *github : *standard;
}

// A prefix test, so "plain" and "plain-github-theme" both match. A new variant whose name starts
// this way will also go without a highlight.
bool isPlain(const QString& variant) { return variant.startsWith(QLatin1String("plain")); }

// Stands for a highlighter whose answer has not arrived.
class UnansweredHighlighter final : public SyntaxHighlighter {
public:
    // The completion is dropped without being called, so a view given this highlighter stays in
    // the state it has before an answer.
    void highlight(HighlightRequest, QObject*, Completion) override {}
};

QWidget* codeBlock(const SceneState& state) {
    HighlightJsEngine::warmUp();
    // Static, because the view receives its address and lives on after this function returns.
    static UnansweredHighlighter unanswered;
    const Sample& sample = sampleFor(state.variant);
    // Only the plain variants get the silent highlighter. The others pass null and rely on the
    // view to find one itself, as waitForHighlight expects a highlight to turn up.
    SyntaxHighlighter* highlighter = isPlain(state.variant) ? &unanswered : nullptr;
    auto* view = new CodeBlockView(contextFor(state.variant), nullptr, highlighter);
    view->setBlock({QStringLiteral("0"), QString::fromUtf8(sample.language), QString::fromUtf8(sample.code)});
    // The height is asked for after setBlock, since it depends on the code as well as on the
    // width.
    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
    return view;
}

void waitForHighlight(QWidget* widget, const SceneState& state) {
    // The cast holds because this function is registered together with codeBlock, which returns a
    // CodeBlockView.
    auto* view = static_cast<CodeBlockView*>(widget);
    if (isPlain(state.variant))
        return;
    // Events are processed while waiting, so an answer delivered through the event loop can
    // arrive; a plain sleep would block it.
    const QDeadlineTimer deadline(kHighlightWaitMs);
    while (!view->codeArea()->highlight() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    if (state.variant == QLatin1String("long-line"))
        view->codeArea()->setScrollOffset(160);
}

}  // namespace

VONTEL_GALLERY_SCENES(codeblocks) {
    QStringList variants;
    // The variants come from the table, so a new sample becomes a new scene variant without a
    // change here.
    for (const Sample& sample : kSamples)
        variants << QString::fromLatin1(sample.variant);
    scenes.add({.name = "code-block", .variants = variants, .build = codeBlock, .prepare = waitForHighlight});
}
