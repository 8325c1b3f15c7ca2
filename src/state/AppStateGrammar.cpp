// The grammar check of the application state: one task at a time, its results and errors
// published here, and the run's history.
#include "state/AppState.h"

#include "core/Localization.h"
#include "providers/CustomService.h"

#include <QPointer>

namespace vontel {

using providers::GrammarCheckRequest;

// Begins a check of new text, where retry and refineGrammar continue the current one. Blank text
// returns before any state changes, so what the panel shows stays as it was.
void AppState::startGrammarCheck(const QString& text, Kind kind) {
    if (text.trimmed().isEmpty())
        return;
    if (!configuredProviderKinds().contains(kind)) {
        showGrammarConfigurationError();
        return;
    }
    m_grammarProviderKind = kind;
    // With the old id kept, recordHistory would overwrite the entry of the previous text instead
    // of adding one for this text.
    m_activeHistoryID.reset();

    setOriginalText(text);
    setContextNotes({});
    setIsLoading(true);
    setCorrectionResult(std::nullopt);
    setErrorMessage(std::nullopt);

    checkGrammar(GrammarCheckRequest{text, std::nullopt, {}, writingScene()}, kind);
}

void AppState::showGrammarConfigurationError() {
    setIsLoading(false);
    setCorrectionResult(std::nullopt);
    setErrorMessage(L(QStringLiteral("error.noProvider")));
}

void AppState::checkGrammar(const GrammarCheckRequest& request, std::optional<Kind> kind) {
    // Without a provider of its own (after a clearing activation or a reopened history entry) the
    // check follows the panel's picker, which is what the user sees, before the stored default.
    Kind resolved = providerKind();
    if (kind)
        resolved = *kind;
    else if (m_grammarProviderKind)
        resolved = *m_grammarProviderKind;
    else if (m_toolPanelModel)
        resolved = m_toolPanelModel->selectedProvider();
    // Kept for later runs: retry and refineGrammar pass no kind, so they go to the same provider
    // as this one.
    m_grammarProviderKind = resolved;

    // Everything the call needs is read here, before it starts.
    providers::LLMProvider& client = m_services.provider(resolved);
    const QString key = loadAPIKey(resolved).value_or(QString());
    const QString modelName = model(resolved);
    providers::CallSettings callSettings;
    callSettings.mimoCluster = mimoCluster();
    callSettings.customBaseURL = providers::CustomService::normalize(customBaseURL());

    m_grammarTask.cancel();
    m_grammarTask = {};
    // Each run takes its own number, and its callback brings it back. If run 3 is still out when
    // run 4 starts, its late answer compares 3 with 4 in finishGrammarCheck and is dropped.
    const quint64 generation = ++m_grammarGeneration;
    // Set before the call, because finishGrammarCheck ignores a result that arrives while no check
    // is marked as running.
    m_grammarTaskRunning = true;
    providers::LLMCall call = client.checkGrammar(
        request, key, modelName, callSettings,
        [self = QPointer<AppState>(this), generation](providers::LLMResult<CorrectionResult> result) {
            if (self)
                self->finishGrammarCheck(generation, std::move(result));
        });
    // The provider may have answered inside the call above. finishGrammarCheck has then cleared
    // the flag already, and storing the handle would keep a finished call as the current task.
    if (m_grammarGeneration == generation && m_grammarTaskRunning)
        m_grammarTask = call;
}

void AppState::finishGrammarCheck(quint64 generation, providers::LLMResult<CorrectionResult> result) {
    // A cancelled or superseded check publishes nothing.
    if (generation != m_grammarGeneration || !m_grammarTaskRunning)
        return;
    m_grammarTaskRunning = false;
    m_grammarTask = {};
    if (result) {
        setCorrectionResult(result.value());
        setIsLoading(false);
        recordGrammarHistory(result.value());
    } else {
        setErrorMessage(result.error().localizedDescription());
        setIsLoading(false);
    }
}

// Raising the generation makes finishGrammarCheck drop an answer that is already on its way
// despite the cancel. The original text is kept even when the results are cleared, so retry still
// has something to send.
void AppState::cancelGrammarCheck(bool clearResults) {
    m_grammarTask.cancel();
    m_grammarTask = {};
    m_grammarTaskRunning = false;
    ++m_grammarGeneration;
    setIsLoading(false);
    if (clearResults) {
        setCorrectionResult(std::nullopt);
        setErrorMessage(std::nullopt);
        setContextNotes({});
    }
}

void AppState::retry() {
    if (m_originalText.isEmpty())
        return;
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    // Built before the result is cleared below, since it takes its copy of the old result from the
    // member.
    const GrammarCheckRequest request{m_originalText, m_correctionResult, m_contextNotes, writingScene()};
    // A plain retry shows the scanning animation again; the request still carries the old result.
    if (m_contextNotes.isEmpty())
        setCorrectionResult(std::nullopt);
    checkGrammar(request, std::nullopt);
}

void AppState::refineGrammar(const QString& note) {
    const QString trimmed = note.trimmed();
    if (trimmed.isEmpty())
        return;
    if (m_originalText.isEmpty() || !m_correctionResult)
        return;
    // Notes add up and must be set before the request is built from them: after "shorter", a
    // second note "formal" sends both. A failed run leaves its note in place, so retry sends it
    // again.
    setContextNotes(m_contextNotes + QStringList{trimmed});
    setIsLoading(true);
    setErrorMessage(std::nullopt);
    checkGrammar(GrammarCheckRequest{m_originalText, m_correctionResult, m_contextNotes, writingScene()},
                 std::nullopt);
}

void AppState::recordGrammarHistory(const CorrectionResult& result) {
    m_activeHistoryID = recordHistory(m_activeHistoryID, m_originalText, m_contextNotes, result);
}

// Returns the id under which the run is now stored, which the caller passes in again to update
// that entry. Blank text stores nothing and hands the given id back.
std::optional<QUuid> AppState::recordHistory(const std::optional<QUuid>& id, const QString& originalText,
                                             const QStringList& contextNotes, const HistoryEntry::Payload& payload) {
    if (originalText.trimmed().isEmpty())
        return id;
    QList<HistoryEntry> history = m_history;
    if (id) {
        const auto found = std::find_if(history.begin(), history.end(),
                                        [&](const HistoryEntry& entry) { return entry.id == *id; });
        if (found != history.end()) {
            // Copied before the erase, which invalidates the iterator. The entry keeps its id and
            // original text and moves to the front with a new time.
            HistoryEntry entry = *found;
            history.erase(found);
            entry.payload = payload;
            entry.contextNotes = contextNotes;
            entry.createdAt = m_services.now();
            history.prepend(entry);
            setHistory(std::move(history));
            return id;
        }
    }
    // Also reached when an id was given but its entry has since left the list; the run then gets a
    // new id.
    HistoryEntry entry{QUuid::createUuid(), originalText, contextNotes, payload, m_services.now()};
    history.prepend(entry);
    // The newest entry is first, so trimming the end drops the oldest. The update path above needs
    // no trimming, as it leaves the count unchanged.
    while (history.size() > kMaxHistoryEntries)
        history.removeLast();
    setHistory(std::move(history));
    return entry.id;
}

void AppState::clearHistory() {
    setHistory({});
    m_activeHistoryID.reset();
}

} // namespace vontel
