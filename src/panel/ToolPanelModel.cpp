/*
 * Holds what the tool panel shows and turns a submitted text into either a grammar check handed to
 * the application state or a translation streamed here. A translation goes from submit or
 * refineTranslation through startTranslation, which gives the run a fresh identifier; receivePiece
 * then gathers the reply and finishTranslation settles the phase and the history. Both drop
 * callbacks whose identifier is no longer the active one, which is how cancelled and replaced runs
 * fall silent. The setters assign first and signal afterwards, so slots read the new value.
 */
#include "panel/ToolPanelModel.h"

#include "core/Localization.h"
#include "core/UserDefaults.h"
#include "platform/Clipboard.h"
#include "platform/qt/QtClipboard.h"
#include "providers/CallSettings.h"
#include "providers/CustomService.h"
#include "providers/KeychainService.h"
#include "providers/SharedProvider.h"
#include "providers/SimpleTranslationPrompt.h"
#include "state/AppState.h"
#include "widgets/translation/TranslationMarkdownStreamSource.h"

#include <QPointer>

#include <utility>

namespace vontel::panel {

using providers::LLMError;

// One started translation: its identifier, the text not yet pushed and the time of the last push.
struct ToolPanelModel::Request {
    // Compared with m_activeRequestID whenever a callback arrives.
    QUuid id;
    QString pending;
    std::chrono::steady_clock::time_point lastFlush;
};

namespace {

bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

std::optional<providers::LLMProviderKind> storedKind(const QSettings& settings, const char* key) {
    const QVariant value = settings.value(QLatin1String(key));
    // An absent key gives no kind, which lets initialProvider go on to its next key.
    if (!value.isValid())
        return std::nullopt;
    return providers::llmProviderKindFromRawValue(value.toString());
}

} // namespace

ToolPanelModel::ToolPanelModel(AppState& appState, QObject* parent) : ToolPanelModel(appState, Services{}, parent) {}

ToolPanelModel::ToolPanelModel(AppState& appState, Services services, QObject* parent)
    : AbstractToolPanelModel(parent),
      m_appState(appState),
      m_services(std::move(services)),
      m_translationMarkdownSource(std::make_shared<widgets::TranslationMarkdownStreamSource>()) {
    // Unset services are filled in before anything else runs, because initialProvider below
    // already opens the settings.
    if (!m_services.openSettings)
        m_services.openSettings = [] { return UserDefaults::open(); };
    if (!m_services.provider)
        m_services.provider = [](Kind kind) -> providers::LLMProvider& { return providers::sharedProvider(kind); };
    if (!m_services.loadAPIKey)
        m_services.loadAPIKey = [](Kind kind) { return providers::KeychainService::loadAPIKey(kind); };
    if (!m_services.clock)
        m_services.clock = [] { return std::chrono::steady_clock::now(); };
    m_selectedProvider = initialProvider();
    // May replace the provider just read, and store the replacement, when that one is not
    // configured.
    refreshConfiguration();
}

// The handle's destruction cancels a running translation, so nothing arrives after the model.
ToolPanelModel::~ToolPanelModel() = default;

std::unique_ptr<QSettings> ToolPanelModel::settings() const { return m_services.openSettings(); }

ToolPanelModel::Kind ToolPanelModel::initialProvider() const {
    const auto stored = settings();
    // The first key that yields a kind wins: the panel's own choice, then the quick translation's,
    // then the application's.
    for (const char* key : {kToolPanelProviderKey, kQuickTranslationProviderKey, AppState::kProviderKindKey}) {
        if (const std::optional<Kind> kind = storedKind(*stored, key))
            return *kind;
    }
    return Kind::gemini;
}

void ToolPanelModel::setMode(Mode mode) {
    if (m_mode == mode)
        return;
    m_mode = mode;
    emit modeChanged();
    emit changed();
}

void ToolPanelModel::setInput(const QString& input) {
    if (m_input == input)
        return;
    m_input = input;
    emit inputChanged();
    emit changed();
}

void ToolPanelModel::setTranslationOutput(const QString& output, qsizetype unchangedPrefix) {
    m_translationOutput = output;
    // Comes before the early return below, since the stream source must hear of new text even when
    // the flag stays the same.
    m_translationMarkdownSource->update(m_translationOutput, unchangedPrefix);
    if (m_hasTranslationOutput == !m_translationOutput.isEmpty())
        return;
    // Flips only between empty and non-empty, so an answer pushed in ten batches signals once, at
    // the first.
    m_hasTranslationOutput = !m_translationOutput.isEmpty();
    emit hasTranslationOutputChanged();
    emit changed();
}

void ToolPanelModel::setTranslationPhase(const TranslationPhase& phase) {
    if (m_translationPhase == phase)
        return;
    m_translationPhase = phase;
    emit translationPhaseChanged();
    emit changed();
}

void ToolPanelModel::setConfiguredProviders(const QList<Kind>& providers) {
    if (m_configuredProviders == providers)
        return;
    m_configuredProviders = providers;
    emit configuredProvidersChanged();
    emit changed();
}

void ToolPanelModel::setSelectedProvider(Kind kind) {
    // Stored even when the selection stays the same: the current kind may have come from another
    // key or the default, and picking it makes it the panel's own choice.
    settings()->setValue(QLatin1String(kToolPanelProviderKey), providers::rawValue(kind));
    if (m_selectedProvider == kind)
        return;
    m_selectedProvider = kind;
    emit selectedProviderChanged();
    emit changed();
}

void ToolPanelModel::refreshConfiguration() {
    setConfiguredProviders(m_appState.configuredProviderKinds());
    // A selection that is still configured is kept. Otherwise the application's provider takes
    // over if configured, else the first in the list; with an empty list the selection stays and
    // submit reports the failure.
    if (m_configuredProviders.contains(m_selectedProvider))
        return;
    const Kind fallback = m_appState.providerKind();
    if (m_configuredProviders.contains(fallback))
        setSelectedProvider(fallback);
    else if (!m_configuredProviders.isEmpty())
        setSelectedProvider(m_configuredProviders.first());
}

void ToolPanelModel::activate(Mode mode, const QString& input, bool clearResults) {
    if (clearResults) {
        // Old results go before the new mode and input are set, so slots of those signals do not
        // meet the previous text's translation.
        cancelTranslation(true);
        m_appState.cancelGrammarCheck(true);
        m_appState.setOriginalText(QString());
        m_appState.setContextNotes({});
        m_appState.setGrammarProviderKind(std::nullopt);
    }
    setMode(mode);
    setInput(input);
    refreshConfiguration();
}

void ToolPanelModel::selectMode(Mode mode) {
    if (mode == m_mode)
        return;
    // Both tools are cleared while the old mode is still set; only then do listeners learn of the
    // new one.
    cancelTranslation(true);
    m_appState.cancelGrammarCheck(true);
    setMode(mode);
}

QString ToolPanelModel::translationUserPrompt(const QString& text) {
    return QStringLiteral("Translate the content inside <source_text>. Return only the translation.\n\n"
                          "<source_text>\n") +
           text + QStringLiteral("\n</source_text>");
}

void ToolPanelModel::submit() {
    if (isBlank(m_input))
        return;
    // The configured providers may have changed since the panel opened, so they are read again
    // before the selection is checked.
    refreshConfiguration();
    if (!m_configuredProviders.contains(m_selectedProvider)) {
        // A stream still running would otherwise end later and overwrite this message, or record
        // its translation in the history after the user was told nothing could run.
        if (isTranslationRunning())
            cancelTranslation(false);
        if (m_mode == Mode::translation)
            setTranslationPhase(TranslationPhase::failed(L(QString::fromLatin1(kNoProviderMessageKey))));
        else
            m_appState.showGrammarConfigurationError();
        return;
    }
    if (m_mode == Mode::grammar) {
        // The translation's output, notes and history identifier are cleared too, so nothing of it
        // remains beside the grammar result.
        cancelTranslation(true);
        m_appState.startGrammarCheck(m_input, m_selectedProvider);
        return;
    }
    m_appState.cancelGrammarCheck(true);
    // A submit begins a new chain: without notes and a history identifier, its result is recorded
    // as a new entry. refineTranslation leaves these in place.
    m_translationNotes.clear();
    // Copied because the input can be edited while the reply streams; the history and later
    // refinements need the text that was sent.
    m_translationSourceText = m_input;
    m_translationHistoryID.reset();
    startTranslation(translationUserPrompt(m_input), providers::SimpleTranslationPrompt::system(m_appState.writingScene()));
}

void ToolPanelModel::startTranslation(const QString& userPrompt, const QString& systemPrompt) {
    // Read once, before any signal goes out, so that key, model and client belong to the same
    // provider even if a slot changes the selection.
    const Kind kind = m_selectedProvider;
    // A missing key does not stop the run here; the client receives an empty one.
    const QString apiKey = m_services.loadAPIKey(kind).value_or(QString());
    const QString model = m_appState.model(kind);
    providers::CallSettings callSettings;
    callSettings.mimoCluster = m_appState.mimoCluster();
    callSettings.customBaseURL = providers::CustomService::normalize(m_appState.customBaseURL());
    providers::LLMProvider& client = m_services.provider(kind);
    const QUuid id = QUuid::createUuid();

    // Stops only the stream. cancelTranslation(true) would also erase the notes, source text and
    // history identifier that a refinement still needs.
    m_translationTask.cancel();
    m_translationTask = {};
    m_lastTranslationRequest = TranslationRequest{userPrompt, systemPrompt};
    // Set before the client is called, so that the new run's pieces pass the check in receivePiece
    // and those of the earlier run no longer do.
    m_activeRequestID = id;
    setTranslationOutput(QString());
    setTranslationPhase(TranslationPhase::State::translating);

    // Shared by both callbacks, so that finishTranslation finds the text receivePiece left
    // pending.
    auto request = std::make_shared<Request>(Request{id, QString(), m_services.clock()});
    QPointer<ToolPanelModel> self = this;
    m_translationTask = client.streamTranslation(
        userPrompt, systemPrompt, apiKey, model, callSettings,
        {[self, request](const QString& piece) {
             if (self)
                 self->receivePiece(*request, piece);
         },
         [self, request](const std::optional<LLMError>& error) {
             if (self)
                 self->finishTranslation(*request, error);
         }});
}

void ToolPanelModel::receivePiece(Request& request, const QString& piece) {
    if (m_activeRequestID != request.id)
        return;
    request.pending += piece;
    const auto now = m_services.clock();
    // The first piece goes out at once because the output is still empty. With pieces at 0, 10, 20
    // and 40 ms, the first is pushed at 0, the next two wait, and the fourth takes them along at
    // 40. Whatever still waits at the end is pushed by finishTranslation.
    if (!m_translationOutput.isEmpty() && now - request.lastFlush < kPushInterval)
        return;
    const QString flushed = m_translationOutput + request.pending;
    request.pending.resize(0); // keeps its capacity for the next batch
    request.lastFlush = now;
    // The answer only grew: its readers need not compare the text they have again.
    setTranslationOutput(flushed, m_translationOutput.size());
}

void ToolPanelModel::finishTranslation(Request& request, const std::optional<LLMError>& error) {
    if (m_activeRequestID != request.id)
        return;
    // Also before an error: an answer cut off keeps every piece that arrived.
    if (!request.pending.isEmpty())
        setTranslationOutput(m_translationOutput + std::exchange(request.pending, QString()),
                             m_translationOutput.size());
    // The failed phase also keeps refineTranslation from building on a partial answer. The history
    // is not touched, so an entry from before a failed refinement stays as it was.
    if (error) {
        setTranslationPhase(TranslationPhase::failed(error->localizedDescription()));
        m_translationTask = {};
        return;
    }
    // A reply of nothing but whitespace counts as a failure and is not recorded.
    if (isBlank(m_translationOutput)) {
        setTranslationPhase(TranslationPhase::failed(LLMError::invalidResponse().localizedDescription()));
    } else {
        setTranslationPhase(TranslationPhase::State::finished);
        // The returned identifier is kept and handed back after a refinement, which ties both
        // results to one entry.
        m_translationHistoryID = m_appState.recordHistory(m_translationHistoryID, m_translationSourceText,
                                                          m_translationNotes, HistoryEntry::Translation{m_translationOutput});
    }
    m_translationTask = {};
}

void ToolPanelModel::cancelTranslation(bool clearOutput) {
    m_translationTask.cancel();
    m_translationTask = {};
    // Without an active identifier, a callback that still arrives is ignored.
    m_activeRequestID.reset();
    if (clearOutput) {
        setTranslationOutput(QString());
        setTranslationPhase(TranslationPhase::State::idle);
        m_translationNotes.clear();
        m_translationSourceText.clear();
        m_lastTranslationRequest.reset();
        m_translationHistoryID.reset();
        return;
    }
    // Only a running phase is settled: to finished if some text was already pushed, else to idle.
    // An earlier failure keeps its message. Nothing is recorded in the history here.
    if (m_translationPhase.state() == TranslationPhase::State::translating)
        setTranslationPhase(m_translationOutput.isEmpty() ? TranslationPhase::State::idle
                                                          : TranslationPhase::State::finished);
}

void ToolPanelModel::refineTranslation(const QString& note) {
    const QString trimmed = note.trimmed();
    if (m_mode != Mode::translation || trimmed.isEmpty() ||
        m_translationPhase.state() != TranslationPhase::State::finished || m_translationOutput.isEmpty())
        return;
    // Added before the prompt is built, so the request carries this note along with all earlier
    // ones.
    m_translationNotes.append(trimmed);
    const WritingScene scene = m_appState.writingScene();
    // The prompt is built from the current output before the call begins; startTranslation then
    // clears that output.
    startTranslation(providers::SimpleTranslationPrompt::refinementUserPrompt(m_translationSourceText,
                                                                             m_translationOutput, m_translationNotes),
                     providers::SimpleTranslationPrompt::refinementSystem(scene));
}

void ToolPanelModel::copyTranslation() {
    if (m_translationOutput.isEmpty())
        return;
    platform::Clipboard* clipboard = m_services.clipboard;
    // Declared outside the branch so that the temporary clipboard object lives until the text is
    // set.
    std::unique_ptr<platform::Clipboard> desktop;
    if (!clipboard) {
        desktop = std::make_unique<platform::QtClipboard>();
        clipboard = desktop.get();
    }
    // Set over what is there: an emptied clipboard is a keeper's to fill, which may get in between.
    clipboard->setText(m_translationOutput);
}

void ToolPanelModel::restoreTranslation(const QString& sourceText, const QStringList& notes, const QUuid& historyID,
                                        const QString& output) {
    m_translationSourceText = sourceText;
    m_translationNotes = notes;
    // With the finished phase set below and a non-empty output, refineTranslation can continue
    // from here and passes this identifier on to the history.
    m_translationHistoryID = historyID;
    setTranslationOutput(output);
    setTranslationPhase(TranslationPhase::State::finished);
}

} // namespace vontel::panel
