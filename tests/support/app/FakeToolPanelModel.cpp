/*
 * Logs each call as text with its arguments, so a test can compare whole sequences. Only
 * activate() goes further and changes the mode, the input and, when asked to clear, the shared
 * AppState.
 */
#include "app/FakeToolPanelModel.h"

#include "state/AppState.h"

namespace vontel::test {

// Keeps a reference, so the AppState must outlive this model.
FakeToolPanelModel::FakeToolPanelModel(AppState& appState) : state(appState) {}

void FakeToolPanelModel::activate(Mode newMode, const QString& newInput, bool clearResults) {
    // One arg() call fills all places in a single pass, so a "%3" inside the input is logged as it
    // stands.
    calls.append(QStringLiteral("activate(%1, %2, %3)")
                     .arg(rawValue(newMode), newInput, clearResults ? QStringLiteral("clear") : QStringLiteral("keep")));
    if (clearResults) {
        state.cancelGrammarCheck(true);
        state.setOriginalText(QString());
        state.setContextNotes({});
        state.setGrammarProviderKind(std::nullopt);
    }
    mode = newMode;
    input = newInput;
}

void FakeToolPanelModel::submit() { calls.append(QStringLiteral("submit")); }

void FakeToolPanelModel::cancelTranslation(bool clearOutput) {
    calls.append(QStringLiteral("cancelTranslation(%1)").arg(clearOutput ? QStringLiteral("clear") : QStringLiteral("keep")));
}

void FakeToolPanelModel::restoreTranslation(const QString& sourceText, const QStringList& notes, const QUuid& historyID,
                                            const QString& output) {
    // Notes "a" and "b" appear as [a,b], no notes as [].
    calls.append(QStringLiteral("restoreTranslation(%1, [%2], %3, %4)")
                     .arg(sourceText, notes.join(QLatin1Char(',')), historyID.toString(QUuid::WithoutBraces), output));
}

} // namespace vontel::test
