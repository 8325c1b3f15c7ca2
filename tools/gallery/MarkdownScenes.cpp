// The Markdown views in the gallery: a long answer in English or Chinese, lists, quotes, rules
// and the placeholders, and a paragraph caught in the middle of its word fade-in.
#include "Gallery.h"

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/ui/AnimationClock.h"
#include "markdown/ui/DocumentView.h"
#include "markdown/ui/MarkdownPipeline.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/paragraph/ParagraphView.h"

using namespace vontel;
using namespace vontel::gallery;
using namespace vontel::markdown;

namespace {

// Builds the gallery's Markdown widgets from fixed sample texts. For the answer and block scenes,
// answer() or blocks() picks a text by language and variant, and document() parses it, wraps it in
// a DocumentView and fixes the size. The paragraph scene shows two special states:
// fadingParagraph() feeds a ParagraphView directly and sets its clock by hand, so the fade stands
// at the same point in each run, while selectedParagraph() takes a finished document and selects a
// range in its first block. Each function returns a widget without a parent, which the receiver
// must place or delete.
constexpr int kWidth = 560;

// The raw literal keeps backslashes as they are, so `\(` and `\theta` reach the parser unescaped.
// Inline and display formulas, three list levels, task items, a quote in a quote, a rule, an
// aligned column and a fenced block all meet in one text.
const char* const kAnswerEnglish = R"md(## Gradient descent in short

Gradient descent minimises a differentiable function by stepping against its gradient. With a learning rate \(\eta > 0\) every step updates the parameters as \(\theta_{t+1} = \theta_t - \eta \nabla f(\theta_t)\). When *f* is convex and its gradient is **Lipschitz continuous**, a step of `1/L` never increases the objective. See [the lecture notes](https://example.com/notes) for a proof.

$$
f(\theta_{t+1}) \le f(\theta_t) - \frac{1}{2L} \Vert \nabla f(\theta_t) \Vert^2
$$

### What to tune

1. The **learning rate**: start with \(10^{-3}\) for Adam.
2. The batch size: larger batches give smoother gradients.
   - They need more memory.
     - Halve it when the GPU runs out.
3. Momentum, usually between 0.9 and 0.99.

- [x] Normalise the inputs
- [ ] Monitor the validation loss

> Premature optimisation is the root of all evil.
>
> > Yet we should not pass up our opportunities in that critical 3%.

---

| Optimiser | Rate | Speed |
|-----------|-----:|-------|
| SGD | 0.1 | slow |
| Adam | 0.001 | fast |

```python
def step(theta, grad, lr=0.01):
    return theta - lr * grad
```

The same loop works for ~~every~~ almost every smooth loss.
)md";

// Keeps the blocks of the English answer in the same order, so the two pictures can be compared
// piece by piece. Bold, strikethrough and the link here touch Chinese characters with no space
// between, which the English text does not cover.
const char* const kAnswerChinese = R"md(## 梯度下降简介

梯度下降通过沿梯度的反方向迈步来最小化可微函数。给定学习率 \(\eta > 0\)，每一步按 \(\theta_{t+1} = \theta_t - \eta \nabla f(\theta_t)\) 更新参数。当 *f* 为凸函数且梯度满足 **Lipschitz 连续**时，步长取 `1/L` 能保证目标函数不增。证明见[讲义](https://example.com/notes)。

$$
f(\theta_{t+1}) \le f(\theta_t) - \frac{1}{2L} \Vert \nabla f(\theta_t) \Vert^2
$$

### 需要调节的参数

1. **学习率**：Adam 通常从 \(10^{-3}\) 开始。
2. 批量大小：批量越大，梯度越平滑。
   - 但需要更多显存。
     - 显存不足时减半。
3. 动量，一般取 0.9 到 0.99。

- [x] 对输入做归一化
- [ ] 监控验证集损失

> 过早的优化是万恶之源。
>
> > 但我们不应错过那关键的 3%。

---

| 优化器 | 学习率 | 速度 |
|--------|------:|------|
| SGD | 0.1 | 慢 |
| Adam | 0.001 | 快 |

```python
def step(theta, grad, lr=0.01):
    return theta - lr * grad
```

同样的循环适用于~~所有~~几乎所有光滑的损失函数。
)md";

// Differs from the Simplified text in more than its characters: the display formula has Chinese
// inside `\text{}` and the code block has a Chinese comment. These are the places where Chinese
// must be drawn within math and within code.
const char* const kAnswerTraditional = R"md(## 梯度下降簡介

梯度下降透過沿梯度的反方向邁步來最小化可微函數。給定學習率 \(\eta > 0\)，每一步按 \(\theta_{t+1} = \theta_t - \eta \nabla f(\theta_t)\) 更新參數。當 *f* 為凸函數且梯度滿足 **Lipschitz 連續**時，步長取 `1/L` 能保證目標函數不增。證明見[講義](https://example.com/notes)。

$$
f(\theta_{t+1}) \le f(\theta_t) - \frac{1}{2L} \Vert \nabla f(\theta_t) \Vert^2 \quad \text{（這一步收斂更快）}
$$

### 需要調節的參數

1. **學習率**：Adam 通常從 \(10^{-3}\) 開始。
2. 批量大小：批量越大，梯度越平滑。
   - 但需要更多顯存。
     - 顯存不足時減半。
3. 動量，一般取 0.9 到 0.99。

- [x] 對輸入做歸一化
- [ ] 監控驗證集損失

> 過早的最佳化是萬惡之源。
>
> > 但我們不應錯過那關鍵的 3%。

---

| 最佳化器 | 學習率 | 速度 |
|--------|------:|------|
| SGD | 0.1 | 慢 |
| Adam | 0.001 | 快 |

```python
def step(theta, grad, lr=0.01):
    # 這裡沿梯度反方向走一步
    return theta - lr * grad
```

同樣的迴圈適用於~~所有~~幾乎所有光滑的損失函數。
)md";

// document() calls this once for the parse and once for the view, so both work from equal
// settings.
MarkdownRenderConfig config() {
    return MarkdownRenderConfig::defaultConfig().withBlockSpacing(MarkdownRenderConfig::defaultBlockSpacing);
}

// A document view laid out at the gallery's width, at the height its blocks ask for.
QWidget* document(const QString& markdown) {
    const LaTexPreProcessorImpl preprocessor;
    auto* view = new DocumentView(renderMarkdown(preprocessor, markdown, config()), config(), nullptr);
    // The height depends on how the text wraps, so it is asked for at the very width that is then
    // fixed. Asking at another width would cut the last lines off or leave a blank strip below
    // them.
    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
    return view;
}

// Any language without a case of its own falls back to the English text.
QString answer(const SceneState& state) {
    switch (state.language) {
    case AppLanguage::zhHans: return QString::fromUtf8(kAnswerChinese);
    case AppLanguage::zhHant: return QString::fromUtf8(kAnswerTraditional);
    default: return QString::fromUtf8(kAnswerEnglish);
    }
}

QString blocks(const SceneState& state) {
    // Only Simplified Chinese gets Chinese text here. Traditional Chinese gets the English one,
    // unlike in answer().
    const bool chinese = state.language == AppLanguage::zhHans;
    if (state.variant == QLatin1String("lists")) {
        // An ordered list with a nested one, a bullet list four levels deep, and a task list with
        // one item in each state. The blank lines between them end one list before the next
        // begins.
        return QString::fromUtf8(chinese ? "1. 第一项\n2. 第二项\n   1. 嵌套一\n   2. 嵌套二\n3. 第三项\n\n"
                                           "- 一级\n  - 二级\n    - 三级\n      - 四级\n\n- [x] 已完成\n- [ ] 未完成\n"
                                         : "1. First\n2. Second\n   1. Nested one\n   2. Nested two\n3. Third\n\n"
                                           "- Level one\n  - Level two\n    - Level three\n      - Level four\n\n"
                                           "- [x] Done\n- [ ] Not yet\n");
    }
    // The second paragraph is long enough to show wrapping inside a quote, and the two rules in a
    // row show the space between neighbouring blocks that have no text.
    if (state.variant == QLatin1String("quotes")) {
        return QString::fromUtf8(chinese ? "> 第一段引用。\n>\n> 第二段引用，稍长一些，会在窄栏中换行显示。\n>\n> > 引用中的引用。\n\n---\n\n---\n"
                                         : "> The first quoted paragraph.\n>\n> A second, longer paragraph that wraps in a "
                                           "narrow column.\n>\n> > A quote inside the quote.\n\n---\n\n---\n");
    }
    // Reached for "placeholders" and for any variant not matched above. These are ordinary
    // literals, not raw ones, so each backslash is doubled: `\\int` in the source reaches the
    // parser as `\int`.
    return QString::fromUtf8(chinese ? "```cpp\nint main() { return 0; }\n```\n\n| 列 | 值 |\n|---|---|\n| a | 1 |\n\n$$\n"
                                       "\\int_0^1 x^2 \\, dx = \\frac{1}{3}\n$$\n"
                                     : "```cpp\nint main() { return 0; }\n```\n\n| Column | Value |\n|---|---|\n| a | 1 |\n\n"
                                       "$$\n\\int_0^1 x^2 \\, dx = \\frac{1}{3}\n$$\n");
}

// A paragraph whose last words are still fading in, on a stopped clock.
QWidget* fadingParagraph(const SceneState& state) {
    // The view goes on using the clock and the context after this function has returned, so both
    // are static. They are shared by each fading paragraph built in the run, and building another
    // one sets the common time back to 0.
    static ManualAnimationClock clock;
    // The lambda runs once, on the first call. The context it makes is not deleted, so no view can
    // outlast it, and it points at the clock above, which must be declared first.
    static MarkdownContext* const context = [] {
        auto* shared = new MarkdownContext;
        shared->config = config();
        shared->clock = &clock;
        return shared;
    }();
    const bool chinese = state.language == AppLanguage::zhHans;
    const QString start = chinese ? QStringLiteral("译文正在逐字到达，")
                                  : QStringLiteral("The translation arrives word by word,");
    // The two parts are joined without a separator. That is why the English one begins with a
    // space and the Chinese one does not.
    const QString more = chinese ? QStringLiteral("新到的词语从透明逐渐变得清晰可见。")
                                 : QStringLiteral(" and the words that just arrived fade in from clear to solid.");
    const LaTexPreProcessorImpl preprocessor;
    // Takes the content of the first block only, so the text must parse to at least one block and
    // that block must be a paragraph: neither front() nor the result of as() is checked. The
    // lambda returns by value, so the content outlives the local document.
    auto contentOf = [&](const QString& text) {
        const RenderableDocument rendered = renderMarkdown(preprocessor, text, context->config);
        return rendered.renderables.front().as<MarkdownRenderable::Paragraph>()->content;
    };
    auto* view = new ParagraphView(context, nullptr);
    // The order makes the picture. At time 0 the opening words are set, then the same words with
    // more behind them, and only the second call passes true. Moving the clock to 0.2 afterwards
    // leaves the added words partly faded in, and since nothing else advances this clock they stay
    // so.
    clock.set(0);
    view->setParagraphContents(contentOf(start), 5, false);
    view->setParagraphContents(contentOf(start + more), 5, true);
    // A third of the way through the fades.
    clock.set(0.2);
    view->setFixedSize(kWidth, view->heightForWidth(kWidth));
    return view;
}

QWidget* selectedParagraph(const SceneState& state) {
    const bool chinese = state.language == AppLanguage::zhHans;
    // The cast is sound because document() creates a DocumentView and only returns it as a plain
    // QWidget.
    auto* view = static_cast<DocumentView*>(document(
        chinese ? QStringLiteral("选中的文字可以复制，**粗体**、`代码`和[链接](https://example.com)都保留在纯文本中。")
                : QStringLiteral("Selected text can be copied; **bold**, `code` and [links](https://example.com) "
                                 "come out as plain text.")));
    // The cast is not checked, so the text above must begin with a paragraph. A heading or a list
    // as block 0 would be another kind of view.
    static_cast<ParagraphView*>(view->blockView()->viewAt(0))->select(4, 30);
    return view;
}

}  // namespace

VONTEL_GALLERY_SCENES(markdown) {
    // Drawn in all languages because answer() has separate texts for English, Simplified and
    // Traditional Chinese.
    scenes.add({.name = "answer",
                .build = [](const SceneState& state) { return document(answer(state)); },
                .allLanguages = true});
    scenes.add({.name = "blocks",
                .variants = {"lists", "quotes", "placeholders"},
                .build = [](const SceneState& state) { return document(blocks(state)); }});
    scenes.add({.name = "paragraph",
                .variants = {"fading", "selected"},
                .build = [](const SceneState& state) {
                    // Any variant other than "fading" gives the selected paragraph.
                    return state.variant == QLatin1String("fading") ? fadingParagraph(state) : selectedParagraph(state);
                }});
}
