#pragma once

#include "capture/PasteOutcome.h"
#include "core/CorrectionResult.h"
#include "core/HistoryEntry.h"
#include "core/WritingScene.h"
#include "platform/ScreenGeometry.h"
#include "platform/ScreenInfo.h"
#include "platform/ServerTime.h"
#include "providers/GrammarCheckRequest.h"
#include "providers/LLMCall.h"
#include "providers/LLMProvider.h"
#include "providers/LLMProviderKind.h"
#include "providers/MiMoCluster.h"
#include "providers/PendingResult.h"
#include "state/AbstractPopupWindow.h"
#include "state/AbstractSettingsWindowController.h"
#include "state/AbstractToolPanelModel.h"
#include "state/AbstractTranslationWindow.h"
#include "state/ToolPanelMode.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vontel {

class AccessibilityReaderClient;
class SelectionCapture;

namespace platform {
class Clipboard;
class ShortcutRegistry;
} // namespace platform

namespace providers {
class APIKeyStore;
} // namespace providers

// The one central state of the program: the grammar check and the panel's flags that the views
// show, the run's history, typed access to every persisted setting, and the actions of the
// shortcuts, the status menu and the panel. It owns the panel model, the panel window and the
// settings window controller, each created on first use. Main thread only.
//
// Text published here that came from a model, a server or the user (correctionResult,
// errorMessage, originalText, contextNotes, history, translationError, translationOriginalText,
// translatedPlainText) is shown as plain text: every label or text view showing it sets
// Qt::PlainText, so a reply written in HTML is never rendered as rich text.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString originalText READ originalText WRITE setOriginalText NOTIFY originalTextChanged)
    Q_PROPERTY(QStringList contextNotes READ contextNotes WRITE setContextNotes NOTIFY contextNotesChanged)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY isPinnedChanged)
    Q_PROPERTY(bool isWideLayout READ isWideLayout NOTIFY isWideLayoutChanged)
    Q_PROPERTY(bool isTranslating READ isTranslating WRITE setIsTranslating NOTIFY isTranslatingChanged)
    Q_PROPERTY(QString translationOriginalText READ translationOriginalText WRITE setTranslationOriginalText NOTIFY
                   translationOriginalTextChanged)
    Q_PROPERTY(double translationContentHeight READ translationContentHeight NOTIFY translationContentHeightChanged)

public:
    using Mode = ToolPanelMode;
    using Kind = providers::LLMProviderKind;
    // Runs fn once after delay on the main thread (a timer in the program, a manual clock in tests).
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)>;

    // Everything the state reaches outside itself. Pointers are not owned and must outlive the
    // state; a null one means the facility is absent (no shortcuts, no clipboard, no screen …).
    struct Services {
        // The settings store, opened afresh at every access (never cached).
        std::function<std::unique_ptr<QSettings>()> openSettings;
        // The API keys; null means the program's shared store.
        providers::APIKeyStore* keyStore = nullptr;
        // The shared client of a kind; unset means the real clients.
        std::function<providers::LLMProvider&(Kind)> provider;
        const platform::ScreenInfo* screens = nullptr;
        platform::Clipboard* clipboard = nullptr;
        AccessibilityReaderClient* accessibility = nullptr;
        SelectionCapture* capture = nullptr;
        platform::ShortcutRegistry* shortcuts = nullptr;
        // Unset means a single-shot timer.
        Scheduler schedule;
        // A short message for the user that needs no answer (the kit's toast in the program); unset
        // shows nothing.
        std::function<void(const QString& message)> notify;
        // The time stamp of history entries; unset means the wall clock.
        std::function<QDateTime()> now;
        // Create the owned objects on first use; the start-up code passes the real classes.
        std::function<std::unique_ptr<AbstractToolPanelModel>(AppState&)> makeToolPanelModel;
        std::function<std::unique_ptr<AbstractPopupWindow>(AppState&)> makePopupWindow;
        std::function<std::unique_ptr<AbstractSettingsWindowController>(AppState&)> makeSettingsController;
        // Null when the window cannot be made (its plugin not found); unset means there is none.
        std::function<std::unique_ptr<AbstractTranslationWindow>(AppState&)> makeTranslationWindow;
    };

    static constexpr int kMaxHistoryEntries = 20;
    static constexpr std::chrono::milliseconds kPasteDelay{200};
    static constexpr double kToolPanelWidth = 440;
    static constexpr double kWideToolPanelWidth = 840;
    // The panel keeps this much of the screen's width free in all.
    static constexpr double kToolPanelScreenInset = 16;
    static constexpr double kMinTranslationContentHeight = 280;
    static constexpr double kMaxLoadedTranslationContentHeight = 1800;
    static constexpr double kTranslationContentHeightWithoutScreen = 720;
    static constexpr double kMaxTranslationContentHeightWithoutScreen = 760;
    // Room left for the translation window's chrome above and below its content.
    static constexpr double kTranslationWindowChrome = 140;

    // Settings keys.
    static constexpr const char* kProviderKindKey = "llm_provider_kind";
    static constexpr const char* kCustomBaseURLKey = "custom_base_url";
    static constexpr const char* kPinnedKey = "tool_panel_is_pinned";
    static constexpr const char* kWideKey = "tool_panel_is_wide";
    static constexpr const char* kTranslationContentHeightKey = "translation_content_height";

    // Loads the flags and the content height, registers the five global shortcuts and, when the
    // process is not trusted for accessibility, asks for it.
    explicit AppState(Services services, QObject* parent = nullptr);
    ~AppState() override;

    // Published state.
    bool isLoading() const { return m_isLoading; }
    const std::optional<CorrectionResult>& correctionResult() const { return m_correctionResult; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const QString& originalText() const { return m_originalText; }
    const QStringList& contextNotes() const { return m_contextNotes; }
    bool isPinned() const { return m_isPinned; }
    bool isWideLayout() const { return m_isWideLayout; }
    // Newest first, at most kMaxHistoryEntries; this run only.
    const QList<HistoryEntry>& history() const { return m_history; }
    bool isTranslating() const { return m_isTranslating; }
    const std::optional<QString>& translationError() const { return m_translationError; }
    const QString& translationOriginalText() const { return m_translationOriginalText; }
    const std::optional<QString>& translationOriginalHTML() const { return m_translationOriginalHTML; }
    const std::optional<QString>& translatedPlainText() const { return m_translatedPlainText; }
    double translationContentHeight() const { return m_translationContentHeight; }

    // Written by the panel model when it clears both tools.
    void setOriginalText(const QString& text);
    void setContextNotes(const QStringList& notes);
    // Written by the page-translation window.
    void setIsTranslating(bool translating);
    void setTranslationError(const std::optional<QString>& error);
    void setTranslationOriginalText(const QString& text);
    void setTranslationOriginalHTML(const std::optional<QString>& html);
    void setTranslatedPlainText(const std::optional<QString>& text);

    // Stored state.
    AbstractToolPanelModel& toolPanelModel();
    bool hasToolPanelModel() const { return m_toolPanelModel != nullptr; }
    // Reads the keys and builds the panel's model, window and first content once, so that the
    // run's first panel comes as fast as later ones. Nothing is done while the secret store would
    // ask to be unlocked: that prompt waits for the user's first use. The keys are read off the main
    // thread; the panel is built once they are in.
    void prepareFirstPanel();
    // Until the read keys are in and the panel is built.
    bool isReadingKeysAhead() const { return m_readingKeysAhead; }
    AbstractPopupWindow* popupWindow() const { return m_popupWindow.get(); }
    AbstractSettingsWindowController* settingsController() const { return m_settingsController.get(); }
    // The page-translation window: nothing in the program opens it. Made on the first call of
    // ensureTranslationWindow() by the services' maker, which loads its plugin (and with it Qt
    // WebEngine), and kept; null until then, and when it cannot be made.
    AbstractTranslationWindow* translationWindow() const { return m_translationWindow.get(); }
    AbstractTranslationWindow* ensureTranslationWindow();
    std::optional<Kind> grammarProviderKind() const { return m_grammarProviderKind; }
    void setGrammarProviderKind(std::optional<Kind> kind) { m_grammarProviderKind = kind; }
    std::optional<QUuid> activeHistoryID() const { return m_activeHistoryID; }

    // Settings, read at every access; each setter writes, then emits settingsChanged().
    Kind providerKind() const;
    void setProviderKind(Kind kind);
    WritingScene writingScene() const;
    void setWritingScene(WritingScene scene);
    providers::MiMoCluster mimoCluster() const;
    void setMimoCluster(providers::MiMoCluster cluster);
    // Stored normalised; a value that normalises to empty removes the setting.
    QString customBaseURL() const;
    void setCustomBaseURL(const QString& value);
    // The key of the current provider kind; empty when none. Stored as given (blank removes it).
    QString apiKey() const;
    void setApiKey(const QString& key);
    // The model of the current provider kind: stored as trimmed, blank removes it.
    QString model() const;
    void setModel(const QString& value);
    // The kind's stored model, else its built-in default.
    QString model(Kind kind) const;
    static QString defaultModel(Kind kind);
    static QString modelKey(Kind kind);

    // The kinds with a key, a model and (custom only) a base address, in case order.
    QList<Kind> configuredProviderKinds() const;
    // The endpoint base shown in the provider settings for the current kind.
    QString currentBaseURL() const;
    // The panel's width: wide or normal, limited by the main screen.
    double toolPanelWidth() const;
    // Clamps to the screen's range and stores when it moved by more than half a point.
    void setTranslationContentHeight(double height);
    // The shared client of the current provider kind.
    providers::LLMProvider& activeProvider() const;
    // Translates page fragments with the provider chosen in the settings (not the panel's).
    providers::LLMCall translateStrings(const QStringList& strings, providers::ResultHandler<QStringList> done);

    // Grammar check.
    void startGrammarCheck(const QString& text, Kind kind);
    void cancelGrammarCheck(bool clearResults);
    void showGrammarConfigurationError();
    void retry();
    void refineGrammar(const QString& note);
    // Inserts an entry, or replaces the one with that id and moves it to the front keeping its
    // original text. Blank text records nothing and gives id back.
    std::optional<QUuid> recordHistory(const std::optional<QUuid>& id, const QString& originalText,
                                       const QStringList& contextNotes, const HistoryEntry::Payload& payload);

    // Actions of the shortcuts, the status menu and the panel.
    // The capture runs on the event loop; the panel opens once it has brought text.
    // pressedAt: the server time of the shortcut's key press, where a shortcut asked.
    void handleSelectionHotkey(Mode mode, std::optional<platform::ServerTime> pressedAt = std::nullopt);
    void handleTranslateClipboardShortcut(std::optional<platform::ServerTime> pressedAt = std::nullopt);
    void openTool(Mode mode);
    void dismissPopup();
    void togglePin();
    void toggleWideLayout();
    void copyCorrectedText();
    void replaceSelection(const QString& text);
    void openHistory(const HistoryEntry& entry);
    void clearHistory();
    void openSettings(const std::optional<QString>& paneIdentifier = std::nullopt);
    // Writes every settings pane into the folder; done runs once with the failure, if any.
    void snapshotSettings(const QString& folder, AbstractSettingsWindowController::SnapshotDone done);

signals:
    // Any published value or setting changed.
    void changed();
    // A setting written through an accessor.
    void settingsChanged();
    void isLoadingChanged();
    void correctionResultChanged();
    void errorMessageChanged();
    void originalTextChanged();
    void contextNotesChanged();
    void isPinnedChanged();
    void isWideLayoutChanged();
    void historyChanged();
    void isTranslatingChanged();
    void translationErrorChanged();
    void translationOriginalTextChanged();
    void translationOriginalHTMLChanged();
    void translatedPlainTextChanged();
    void translationContentHeightChanged();

private:
    void showCapturedText(Mode mode, const QString& text);
    // Tells the user when Replace did not paste.
    void tellPasteRefused(PasteOutcome outcome, const QString& result);
    std::unique_ptr<QSettings> settings() const;
    std::optional<QString> loadAPIKey(Kind kind) const;
    // The primary screen, which the program treats as the main one.
    std::optional<platform::Screen> mainScreen() const;
    double loadTranslationContentHeight() const;
    void registerShortcuts();
    void announceSettingsChange();

    void checkGrammar(const providers::GrammarCheckRequest& request, std::optional<Kind> kind);
    void finishGrammarCheck(quint64 generation, providers::LLMResult<CorrectionResult> result);
    void recordGrammarHistory(const CorrectionResult& result);

    bool isPinnedAndVisible() const;
    void showPanel(const std::optional<platform::BottomLeftRect>& anchor);
    void forgetCapture();
    // Closes the panel and stops its translation and grammar check.
    void closePopup();
    AbstractSettingsWindowController& ensureSettingsController();

    // Sets a published value and announces it, unless it is unchanged.
    template <typename T>
    void publish(T& member, const T& value, void (AppState::*signal)());
    void setIsLoading(bool loading);
    void setCorrectionResult(const std::optional<CorrectionResult>& result);
    void setErrorMessage(const std::optional<QString>& message);
    void setHistory(QList<HistoryEntry> history);
    void setIsPinned(bool pinned);
    void setIsWideLayout(bool wide);
    void setTranslationContentHeightValue(double height);

    Services m_services;

    bool m_isLoading = false;
    std::optional<CorrectionResult> m_correctionResult;
    std::optional<QString> m_errorMessage;
    QString m_originalText;
    QStringList m_contextNotes;
    bool m_isPinned = false;
    bool m_isWideLayout = false;
    QList<HistoryEntry> m_history;
    bool m_isTranslating = false;
    std::optional<QString> m_translationError;
    QString m_translationOriginalText;
    std::optional<QString> m_translationOriginalHTML;
    std::optional<QString> m_translatedPlainText;
    double m_translationContentHeight = 0;

    std::unique_ptr<AbstractToolPanelModel> m_toolPanelModel;
    std::unique_ptr<AbstractPopupWindow> m_popupWindow;
    // The keys read ahead on a worker thread; the state waits for it when it goes.
    QFuture<bool> m_keyReadAhead;
    bool m_readingKeysAhead = false;
    std::unique_ptr<AbstractSettingsWindowController> m_settingsController;
    // The running grammar check; a result only counts while its generation is the current one.
    providers::LLMCall m_grammarTask;
    bool m_grammarTaskRunning = false;
    quint64 m_grammarGeneration = 0;
    std::optional<Kind> m_grammarProviderKind;
    std::optional<QUuid> m_activeHistoryID;
    // Last, so it goes first: its window holds the state weakly.
    std::unique_ptr<AbstractTranslationWindow> m_translationWindow;
};

} // namespace vontel
