#pragma once

#include "providers/LLMCall.h"
#include "providers/LLMProvider.h"
#include "providers/LLMProviderKind.h"
#include "state/AbstractToolPanelModel.h"

#include <QList>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vontel {
class AppState;
namespace platform {
class Clipboard;
}
namespace widgets {
class TranslationMarkdownStreamSource;
}
} // namespace vontel

namespace vontel::panel {

// The model behind the floating tool panel: the active tool, the text worked on, the provider of
// both tools and the providers ready to use. Grammar checks are validated here and run by the
// application state; translations run here: the reply streams in, the whole text so far goes to
// the Markdown stream source at the first piece and then at most once per 33 ms (no timer: the
// clock is read as pieces arrive), and a finished translation is recorded in the state's history.
// A translation cut off by an error keeps all that arrived, unrecorded. One per run, owned by the application state. Main thread.
class ToolPanelModel : public AbstractToolPanelModel {
    Q_OBJECT

public:
    using Kind = providers::LLMProviderKind;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    struct Services {
        // The settings store, opened afresh at every access; unset means the user's settings.
        std::function<std::unique_ptr<QSettings>()> openSettings;
        // The shared client of a kind; unset means the real clients.
        std::function<providers::LLMProvider&(Kind)> provider;
        // The stored API key of a kind; unset means the key store.
        std::function<std::optional<QString>(Kind)> loadAPIKey;
        // Monotonic; unset means the steady clock.
        Clock clock;
        // Null means the desktop clipboard.
        platform::Clipboard* clipboard = nullptr;
    };

    class TranslationPhase {
    public:
        enum class State { idle, translating, finished, failed };
        TranslationPhase(State state = State::idle) : m_state(state) {} // NOLINT: a state is a phase
        static TranslationPhase failed(const QString& message) { return TranslationPhase(State::failed, message); }

        State state() const { return m_state; }
        // The text shown for a failure; empty otherwise.
        const QString& message() const { return m_message; }
        bool operator==(const TranslationPhase& other) const = default;

    private:
        TranslationPhase(State state, QString message) : m_state(state), m_message(std::move(message)) {}
        State m_state;
        QString m_message;
    };

    struct TranslationRequest {
        QString userPrompt;
        QString systemPrompt;
        bool operator==(const TranslationRequest&) const = default;
    };

    static constexpr std::chrono::milliseconds kPushInterval{33};
    static constexpr const char* kToolPanelProviderKey = "tool_panel_provider";
    static constexpr const char* kQuickTranslationProviderKey = "quick_translation_provider";
    // The string-table key of the message a translation without a configured provider fails with;
    // in the interface language like every other error the panel shows.
    static constexpr const char* kNoProviderMessageKey = "error.noProvider";

    // With the real settings, clients, key store, clock and clipboard.
    explicit ToolPanelModel(AppState& appState, QObject* parent = nullptr);
    ToolPanelModel(AppState& appState, Services services, QObject* parent = nullptr);
    ~ToolPanelModel() override;

    Mode mode() const { return m_mode; }
    const QString& input() const { return m_input; }
    // The editor's binding.
    void setInput(const QString& input);
    // Not published: every change goes to the stream source instead.
    const QString& translationOutput() const { return m_translationOutput; }
    bool hasTranslationOutput() const { return m_hasTranslationOutput; }
    const TranslationPhase& translationPhase() const { return m_translationPhase; }
    const QList<Kind>& configuredProviders() const { return m_configuredProviders; }
    Kind selectedProvider() const override { return m_selectedProvider; }
    // The picker's binding; every assignment is stored as tool_panel_provider.
    void setSelectedProvider(Kind kind);
    // Shared with the Markdown views that read it.
    const std::shared_ptr<widgets::TranslationMarkdownStreamSource>& translationMarkdownSource() const {
        return m_translationMarkdownSource;
    }
    const QStringList& translationNotes() const { return m_translationNotes; }
    const QString& translationSourceText() const { return m_translationSourceText; }
    // What the panel's retry action runs again.
    const std::optional<TranslationRequest>& lastTranslationRequest() const { return m_lastTranslationRequest; }
    const std::optional<QUuid>& translationHistoryID() const { return m_translationHistoryID; }
    bool isTranslationRunning() const { return m_translationTask.isValid(); }

    void activate(Mode mode, const QString& input, bool clearResults) override;
    void submit() override;
    // The tool selector: another mode clears both tools and keeps the input.
    void selectMode(Mode mode);
    void refreshConfiguration();
    void cancelTranslation(bool clearOutput) override;
    // Follow-up instructions for a finished translation; its success replaces the same history entry.
    void refineTranslation(const QString& note);
    void copyTranslation();
    void startTranslation(const QString& userPrompt, const QString& systemPrompt);
    void restoreTranslation(const QString& sourceText, const QStringList& notes, const QUuid& historyID,
                            const QString& output) override;

    // The user message of a translation of `text`, which goes in untrimmed.
    static QString translationUserPrompt(const QString& text);

signals:
    void modeChanged();
    void inputChanged();
    void hasTranslationOutputChanged();
    void translationPhaseChanged();
    void configuredProvidersChanged();
    void selectedProviderChanged();
    // Any published member changed.
    void changed();

private:
    struct Request;

    std::unique_ptr<QSettings> settings() const;
    Kind initialProvider() const;
    void setMode(Mode mode);
    // A replaced answer, or with the `unchangedPrefix` characters of the one before it kept.
    void setTranslationOutput(const QString& output, qsizetype unchangedPrefix = 0);
    void setTranslationPhase(const TranslationPhase& phase);
    void setConfiguredProviders(const QList<Kind>& providers);
    void receivePiece(Request& request, const QString& piece);
    void finishTranslation(Request& request, const std::optional<providers::LLMError>& error);

    AppState& m_appState;
    Services m_services;

    Mode m_mode = Mode::grammar;
    QString m_input;
    QString m_translationOutput;
    bool m_hasTranslationOutput = false;
    TranslationPhase m_translationPhase;
    QList<Kind> m_configuredProviders;
    std::shared_ptr<widgets::TranslationMarkdownStreamSource> m_translationMarkdownSource;
    Kind m_selectedProvider = Kind::gemini;
    providers::LLMCall m_translationTask;
    std::optional<QUuid> m_activeRequestID;
    QStringList m_translationNotes;
    QString m_translationSourceText;
    std::optional<TranslationRequest> m_lastTranslationRequest;
    std::optional<QUuid> m_translationHistoryID;
};

} // namespace vontel::panel
