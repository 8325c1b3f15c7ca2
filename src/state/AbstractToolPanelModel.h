#pragma once

#include "providers/LLMProviderKind.h"
#include "state/ToolPanelMode.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace vontel {

// What the application state needs of the panel's model. ToolPanelModel implements it; the state
// creates it on first use through its factory and keeps it for the run. Views that need more than
// this take the concrete model with qobject_cast. Main thread.
class AbstractToolPanelModel : public QObject {
    Q_OBJECT
public:
    using Mode = ToolPanelMode;

    using QObject::QObject;
    ~AbstractToolPanelModel() override = default;

    // With clearResults: cancels the translation clearing its output, calls the state's
    // cancelGrammarCheck(true), empties its originalText and contextNotes and forgets its
    // grammarProviderKind. Then, always: mode and input set, the configuration refreshed.
    virtual void activate(Mode mode, const QString& input, bool clearResults) = 0;
    // Checks or translates the input with the selected provider.
    virtual void submit() = 0;
    // The provider the panel's picker shows; used by both tools.
    virtual providers::LLMProviderKind selectedProvider() const = 0;
    // Stops a running translation. Without clearOutput the text so far stays and a translating
    // phase becomes finished (or idle when nothing arrived); nothing is recorded.
    virtual void cancelTranslation(bool clearOutput) = 0;
    // Shows a translation from the history as finished, after activate(translation, source, true):
    // sets the source text, the notes, the history id and the output (pushed to the Markdown
    // stream), then the finished phase. A later refinement replaces that history entry.
    virtual void restoreTranslation(const QString& sourceText, const QStringList& notes, const QUuid& historyID,
                                    const QString& output) = 0;
};

} // namespace vontel
