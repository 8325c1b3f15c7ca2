// The panel's content in the floating panel, in each state a user meets: empty, checking, a
// grammar result with its chips, translation and tip (also in several lines), a result without
// issues, an error, no provider set up, a translation still streaming, a finished one, a failed
// one and one cut off mid-stream; and each of its controls holding the keyboard, reached with Tab
// (a correction chip with its explanation open, the answer, a code block's Copy among them).
#include "Gallery.h"

#include "markdown/ui/StreamedMarkdownController.h"
#include "markdown/ui/StreamedMarkdownView.h"
#include "panel/PopupPanel.h"
#include "panel/ToolPanelModel.h"
#include "panel/content/PopupResultArea.h"
#include "panel/content/PopupView.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeSecretStore.h"
#include "providers/APIKeyStore.h"
#include "providers/PendingResult.h"
#include "providers/PendingStream.h"
#include "state/AppState.h"
#include "widgets/theme/GhostButton.h"
#include "widgets/translation/StreamingTranslationMarkdownView.h"

#include <QApplication>
#include <QNetworkReply>
#include <QScrollArea>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>
#include <vector>

using namespace vontel;
using namespace vontel::gallery;
using namespace vontel::panel;
using providers::LLMProviderKind;

namespace {

// Brings the popup's content into the state a scene names and shows it inside its panel.
// PanelScene builds an app state, a model and a view on fake storage; drive() submits a text to
// the model and gives the call that ScriptedProvider has kept a full answer, part of one, an error
// or nothing. settle() then lets queued events and Markdown parsing finish and fixes the height.
// The "focus" scene reuses all this: kFocusVariants maps each variant to a panel state and a
// control, which is focused once the panel has settled.
constexpr int kPanelWidth = 440;
// Reaches the view through its context. fit() applies no limit of its own and takes the height the
// view reports.
constexpr double kMaximumPanelHeight = 640;

// Answers are handed in by the scene; calls stay open until then.
class ScriptedProvider final : public providers::LLMProvider {
public:
    providers::LLMCall validate(const QString&, const QString&, const providers::CallSettings&,
                                providers::ResultHandler<QString> done) override {
        providers::PendingResult<QString> pending(std::move(done));
        return pending.call();
    }
    providers::LLMCall checkGrammar(const providers::GrammarCheckRequest&, const QString&, const QString&,
                                    const providers::CallSettings&,
                                    providers::ResultHandler<CorrectionResult> done) override {
        // Kept so that drive() can answer after submit() has returned. Until then the model sees
        // an open request, which is just what the "checking" scene shows.
        grammar.emplace_back(std::move(done));
        return grammar.back().call();
    }
    providers::LLMCall translate(const providers::TranslationRequest&, const QString&, const QString&,
                                 const providers::CallSettings&,
                                 providers::ResultHandler<providers::TranslationResult> done) override {
        providers::PendingResult<providers::TranslationResult> pending(std::move(done));
        return pending.call();
    }
    providers::LLMCall streamTranslation(const QString&, const QString&, const QString&, const QString&,
                                         const providers::CallSettings&, providers::StreamHandlers handlers) override {
        // The stored stream lets drive() send text in parts, end it or fail it at a moment of its
        // choosing.
        streams.emplace_back(std::move(handlers));
        return streams.back().call();
    }

    // Calls in the order they were made, so back() is the latest. It may be used only after a
    // submit() that has reached the provider, since back() on an empty vector is undefined.
    std::vector<providers::PendingResult<CorrectionResult>> grammar;
    std::vector<providers::PendingStream> streams;
};

CorrectionResult sampleResult(bool chinese) {
    CorrectionResult result;
    // Belongs to the grammar input in drive(): replacing "Their" by "They're" and "was" by "were"
    // in that sentence gives this one. Change the three together, or the chips will no longer
    // explain the difference.
    result.correctedText = QStringLiteral("They're going to the station tomorrow, and they were happy about it.");
    result.hasCorrections = true;
    result.corrections = {
        {QStringLiteral("Their"), QStringLiteral("They're"), QStringLiteral("their / they're"),
         QStringLiteral("“Their” 是所有格，这里需要 “they are” 的缩写 “they're”。")},
        {QStringLiteral("was"), QStringLiteral("were"), QStringLiteral("subject–verb agreement"),
         QStringLiteral("主语 they 是复数，动词用 were。")},
    };
    result.translation = QStringLiteral("他们明天要去车站，而且他们对此很高兴。");
    // Only the tip follows the language; the explanations and the translation are the same in
    // each. The English tip holds a literal `<b>` tag, which shows how the view treats markup
    // inside a model's text.
    result.tip = chinese ? QStringLiteral("they're、their 和 there 发音相同，写完后读一遍主语和动词，能避免大多数这类错误。")
                         : QStringLiteral("“They're”, “their” and “there” sound alike: read the subject and its verb "
                                          "once more after writing <b>to</b> catch most slips like these.");
    return result;
}

// drive() cuts this text at fixed positions for "streaming" and "cut-off", so an edit here moves
// the places where those scenes stop.
const char* const kTranslationMarkdown = R"md(## Gradient descent

Gradient descent minimises a function by stepping **against its gradient**. With a learning rate \(\eta\) every step is \(\theta_{t+1} = \theta_t - \eta \nabla f(\theta_t)\).

1. Start with a small `learning_rate`.
2. Watch the validation loss.
)md";

const char* const kCodeMarkdown = R"md(Run the step once to see it work:

```python
theta = theta - learning_rate * gradient(theta)
```
)md";

const char* const kTableMarkdown = R"md(Learning rates tried:

| Rate | Loss |
|---|---|
| 0.1 | 0.42 |
| 0.01 | 0.37 |
)md";

// The state, the panel model and the panel, kept alive and torn down in that order's reverse.
class PanelScene final : public QWidget {
public:
    explicit PanelScene(const SceneState& scene) {
        // Lies in a temporary directory of this scene, so the user's own settings are neither read
        // nor changed. The state and the model open the same file and see the same values. The
        // lambdas copy the path, as they outlive this constructor.
        auto settingsFile = m_dir.filePath(QStringLiteral("Vontel.conf"));
        AppState::Services services;
        services.openSettings = [settingsFile] {
            return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
        };
        services.keyStore = &m_keys;
        services.provider = [this](LLMProviderKind) -> providers::LLMProvider& { return m_provider; };
        services.clipboard = &m_clipboard;
        m_state = std::make_unique<AppState>(std::move(services));

        const QString variant = scene.variant;
        // The key must be stored before anything is submitted. Without one, "no-provider" reaches
        // the state in which no service is set up.
        if (variant != QLatin1String("no-provider"))
            m_keys.saveAPIKey(QStringLiteral("key"), LLMProviderKind::deepseek);

        ToolPanelModel::Services modelServices;
        modelServices.openSettings = [settingsFile] {
            return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
        };
        modelServices.provider = [this](LLMProviderKind) -> providers::LLMProvider& { return m_provider; };
        modelServices.loadAPIKey = [this](LLMProviderKind kind) { return m_keys.loadAPIKey(kind); };
        modelServices.clipboard = &m_clipboard;
        m_model = std::make_unique<ToolPanelModel>(*m_state, modelServices);

        // Runs before the view exists, so the view is built on a model already in its final state
        // and need not catch up.
        drive(variant, scene.language == AppLanguage::zhHans);

        PanelContentContext context;
        context.maximumPanelHeight = kMaximumPanelHeight;
        auto view = std::make_unique<PopupView>(*m_state, *m_model, context);
        // The panel takes ownership in the next step, so the plain pointer is saved first. It
        // stays valid as long as the panel does.
        m_view = view.get();
        m_panel = new PopupPanel(std::move(view), scene.isDark());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_panel);
        fit();
    }

    ~PanelScene() override {
        // The view inside the panel refers to the model and the state, and the model refers to the
        // state, so they go in that order. Left alone, the members would be destroyed first and
        // the panel only afterwards, by the QWidget base, with its references already dead.
        delete m_panel;
        m_model.reset();
        m_state.reset();
    }

    // Waits (a little) for the streamed Markdown to be parsed, then takes the content's height.
    void settle() {
        // Null when the state shows no streamed Markdown. There is then no parse to wait for.
        if (auto* markdown = m_view->resultArea()->markdownView()) {
            QElapsedTimer waited;
            waited.start();
            // Handling events lets the parse result arrive. The limit of 3000 ms keeps a text that
            // is never parsed from holding up the whole gallery.
            while (markdown->markdownView()->controller()->parseCount() == 0 && waited.elapsed() < 3000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        // Handling one event may post another, such as a new layout, so a single pass might not be
        // enough.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        fit();
        window()->resize(window()->sizeHint());
        QApplication::processEvents();
        // The window's new width may have moved the content's height once more.
        fit();
        window()->resize(window()->sizeHint());
        QApplication::processEvents();
    }

private:
    // Rounds up, so a content height of 301.2 gives 302 and the last fraction of a pixel is not
    // cut off.
    void fit() { setFixedSize(kPanelWidth, int(std::ceil(m_view->contentHeight()))); }

    void drive(const QString& variant, bool chinese) {
        const QString grammarInput = QStringLiteral("Their going to the station tomorrow, and they was happy about it.");
        const QString translationInput =
            QStringLiteral("梯度下降通过沿梯度的反方向迈步来最小化函数。给定学习率 η，每一步更新参数。");
        if (variant == QLatin1String("empty")) {
            // Opens the panel without a text and submits nothing, so no call is made.
            m_model->activate(ToolPanelModel::Mode::grammar, QString(), true);
        } else if (variant == QLatin1String("checking")) {
            m_model->activate(ToolPanelModel::Mode::grammar, grammarInput, true);
            // Submits and delivers nothing, so the request stays open and the panel keeps showing
            // that it is checking.
            m_model->submit();
        } else if (variant == QLatin1String("grammar-result") || variant == QLatin1String("perfect") ||
                   variant == QLatin1String("error") || variant == QLatin1String("line-breaks") ||
                   variant == QLatin1String("error-lines")) {
            m_model->activate(ToolPanelModel::Mode::grammar, grammarInput, true);
            m_model->submit();
            if (variant == QLatin1String("error")) {
                // The submit() above has already stored the call that is answered here.
                m_provider.grammar.back().deliver(providers::LLMError::timedOut());
            } else if (variant == QLatin1String("error-lines")) {
                m_provider.grammar.back().deliver(providers::LLMError::apiError(
                    QStringLiteral("The model is overloaded.\nTry again in a minute, or choose another model.")));
            } else {
                CorrectionResult result = sampleResult(chinese);
                if (variant == QLatin1String("perfect")) {
                    // The flag and the list are changed together so that they agree. The corrected
                    // text, the translation and the tip stay as they are.
                    result.hasCorrections = false;
                    result.corrections.clear();
                } else if (variant == QLatin1String("line-breaks")) {
                    // The translation has a single line break and the tip a blank line, so both
                    // kinds of break can be seen.
                    result.translation = QStringLiteral("他们明天要去车站。\n他们对此很高兴。");
                    result.tip = chinese ? QStringLiteral("先读主语。\n\n再读动词，检查单复数是否一致。")
                                         : QStringLiteral("Read the subject first.\n\nThen read its verb and check "
                                                          "that both agree in number.");
                }
                m_provider.grammar.back().deliver(result);
            }
            // Handles the events already posted, so an answer delivered through the queue is in
            // the model before the constructor goes on to build the view.
            QCoreApplication::sendPostedEvents();
        } else if (variant == QLatin1String("no-provider")) {
            m_model->activate(ToolPanelModel::Mode::translation, translationInput, true);
            // No key was stored for this variant, so nothing is answered here and the provider's
            // streams are not touched.
            m_model->submit();
        } else {
            m_model->activate(ToolPanelModel::Mode::translation, translationInput, true);
            m_model->submit();
            if (variant == QLatin1String("translating"))
                return;
            if (variant == QLatin1String("translation-error")) {
                // The tags belong to the message and show whether an error text is displayed
                // literally.
                m_provider.streams.back().fail(providers::LLMError::apiError(QStringLiteral("<b>quota</b> exceeded")));
            } else if (variant == QLatin1String("cut-off")) {
                // The first 240 characters end just after the "W" of the second list item. The
                // text comes before the failure, so the panel has a partial translation to show
                // along with the error.
                m_provider.streams.back().yield(QString::fromUtf8(kTranslationMarkdown).left(240));
                m_provider.streams.back().fail(providers::LLMError::networkError(QNetworkReply::RemoteHostClosedError));
            } else {
                const QString text = QString::fromUtf8(variant == QLatin1String("finished-code")    ? kCodeMarkdown
                                                       : variant == QLatin1String("finished-table") ? kTableMarkdown
                                                                                                    : kTranslationMarkdown);
                // For "streaming" the first 150 characters end inside the second formula, just
                // after `\(\theta_`, so the view has to cope with math that is not closed yet. The
                // other variants get the whole text at once.
                m_provider.streams.back().yield(variant == QLatin1String("streaming") ? text.left(150) : text);
                if (variant == QLatin1String("finished") || variant == QLatin1String("finished-code") ||
                    variant == QLatin1String("finished-table"))
                    m_provider.streams.back().finish();
            }
            QCoreApplication::sendPostedEvents();
        }
    }

    // Declared first and so destroyed last of the members: the directory is still there for as
    // long as something may use the settings file in it.
    QTemporaryDir m_dir;
    std::shared_ptr<platform::FakeSecretStore> m_secrets = std::make_shared<platform::FakeSecretStore>();
    providers::APIKeyStore m_keys{m_secrets};
    platform::FakeClipboard m_clipboard;
    ScriptedProvider m_provider;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<ToolPanelModel> m_model;
    // Not owned here. The view belongs to the panel, which the destructor deletes.
    PopupView* m_view = nullptr;
    PopupPanel* m_panel = nullptr;

public:
    PopupView* view() const { return m_view; }
};

// Each control with the keyboard, in the panel state that shows it: the variant names the control
// (its object name in the panel, or its class) and the state.
struct FocusVariant {
    const char* variant;
    // A variant of the "content" scene. It is passed to PanelScene in place of the focus variant's
    // own name.
    const char* state;
    // Tried first as an object name and then as a class name. A class has to be written with its
    // namespaces, because inherits() compares the full name.
    const char* control;
};

// The state in each row must be one that shows the control: the error button, for one, is paired
// with "error", and the code block's Copy with "finished-code".
constexpr FocusVariant kFocusVariants[] = {
    {"pin", "grammar-result", "pinButton"},
    {"width", "grammar-result", "widthButton"},
    {"editor", "grammar-result", "editor"},
    {"selector", "grammar-result", "modeSelector"},
    {"picker", "grammar-result", "providerPicker"},
    {"submit", "grammar-result", "submitButton"},
    {"copy", "grammar-result", "copyCorrectedText"},
    {"replace", "grammar-result", "replaceCorrectedText"},
    {"chip", "grammar-result", "correctionChip"},
    {"follow-up", "grammar-result", "followUpField"},
    {"retry", "error", "errorButton"},
    {"configure", "no-provider", "configureServiceButton"},
    {"translation-copy", "finished", "copyTranslation"},
    {"translation-replace", "finished", "replaceTranslation"},
    {"answer", "finished", "translationAnswer"},
    {"code-copy", "finished-code", "codeCopy"},
    {"code", "finished-code", "vontel::markdown::CodeTextArea"},
    {"table", "finished-table", "vontel::markdown::TableView"},
    {"error-reason", "error", "errorMessage"},
};

const FocusVariant& focusVariant(const QString& variant) {
    for (const FocusVariant& each : kFocusVariants) {
        if (variant == QLatin1String(each.variant))
            return each;
    }
    // An unknown variant gets the first row, the pin button, so callers always receive a valid
    // entry.
    return kFocusVariants[0];
}

} // namespace

VONTEL_GALLERY_SCENES(panelcontent) {
    scenes.add({.name = "content",
                .variants = {"empty", "checking", "grammar-result", "perfect", "error", "no-provider", "translating",
                             "streaming", "finished", "translation-error", "cut-off", "line-breaks",
                             "error-lines"},
                .build = [](const SceneState& state) -> QWidget* { return new PanelScene(state); },
                .prepare = [](QWidget* view, const SceneState&) { static_cast<PanelScene*>(view)->settle(); },
                .allLanguages = true});

    // Taken from the table, so a new row there becomes a new variant here without further changes.
    QStringList focusVariants;
    for (const FocusVariant& each : kFocusVariants)
        focusVariants << QString::fromLatin1(each.variant);
    scenes.add({.name = "focus",
                .variants = focusVariants,
                .build =
                    [](const SceneState& state) -> QWidget* {
                        // Only the variant is replaced in the copy. Language and appearance stay
                        // as the gallery set them.
                        SceneState drawn = state;
                        drawn.variant = QString::fromLatin1(focusVariant(state.variant).state);
                        return new PanelScene(drawn);
                    },
                .prepare =
                    [](QWidget* view, const SceneState& state) {
                        auto* scene = static_cast<PanelScene*>(view);
                        // Has to come before the search: the widgets for a code block or a table
                        // depend on the Markdown having been parsed.
                        scene->settle();
                        const char* name = focusVariant(state.variant).control;
                        QWidget* control = scene->view()->findChild<QWidget*>(QString::fromLatin1(name));
                        // Used when no object has that name, as with
                        // "vontel::markdown::TableView". The null test keeps the first widget of
                        // the class.
                        for (QWidget* each : scene->view()->findChildren<QWidget*>()) {
                            if (control == nullptr && each->inherits(name))
                                control = each;
                        }
                        // If neither search finds anything, the panel is drawn with its focus
                        // unchanged.
                        if (control != nullptr) {
                            // The editor holds the keyboard from the start, without a ring: Tab
                            // brings it back from elsewhere.
                            scene->view()->widthButton()->setFocus(Qt::OtherFocusReason);
                            gallery::focus(control);
                        }
                        QApplication::processEvents();
                    },
                .allLanguages = true});
}
