#pragma once

#include "state/AbstractToolPanelModel.h"

#include <QStringList>

namespace vontel {
class AppState;
}

namespace vontel::test {

// A panel model that does to the application state what the real one does on activation and
// records every other call, as "activate(translation, text, clear)", "submit", "cancelTranslation(keep)",
// "restoreTranslation(...)".
class FakeToolPanelModel : public AbstractToolPanelModel {
    Q_OBJECT
public:
    explicit FakeToolPanelModel(AppState& state);

    void activate(Mode mode, const QString& input, bool clearResults) override;
    void submit() override;
    providers::LLMProviderKind selectedProvider() const override { return provider; }
    void cancelTranslation(bool clearOutput) override;
    void restoreTranslation(const QString& sourceText, const QStringList& notes, const QUuid& historyID,
                            const QString& output) override;

    AppState& state;
    Mode mode = Mode::grammar;
    QString input;
    providers::LLMProviderKind provider = providers::LLMProviderKind::gemini;
    QStringList calls;
};

} // namespace vontel::test
