// The actions of the application state that the global shortcuts, the status menu and the panel
// trigger, and the registration of the shortcuts.
#include "state/AppState.h"

#include "capture/SelectionCapture.h"
#include "core/Localization.h"
#include "core/VontelLog.h"
#include "platform/Clipboard.h"
#include "platform/ShortcutRegistry.h"
#include "providers/APIKeyStore.h"
#include "state/ShortcutNames.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace vontel {

void AppState::registerShortcuts() {
    if (!m_services.shortcuts)
        return;
    // The handlers hold the state weakly: a press after it is gone does nothing.
    const QPointer<AppState> self(this);
    const auto handler = [self](auto action) {
        return [self, action] {
            if (self)
                action(*self);
        };
    };
    platform::ShortcutRegistry& registry = *m_services.shortcuts;
    // What is selected and what the clipboard holds are read as they were at the press.
    registry.onKeyUp(ShortcutNames::translateClipboard(), handler([&registry](AppState& state) {
                         state.handleTranslateClipboardShortcut(registry.pressTime());
                     }));
    registry.onKeyUp(ShortcutNames::openTranslation(),
                     handler([](AppState& state) { state.openTool(Mode::translation); }));
    registry.onKeyUp(ShortcutNames::openGrammar(), handler([](AppState& state) { state.openTool(Mode::grammar); }));
    registry.onKeyUp(ShortcutNames::checkGrammar(), handler([&registry](AppState& state) {
                         state.handleSelectionHotkey(Mode::grammar, registry.pressTime());
                     }));
    registry.onKeyUp(ShortcutNames::translate(), handler([&registry](AppState& state) {
                         state.handleSelectionHotkey(Mode::translation, registry.pressTime());
                     }));
}

bool AppState::isPinnedAndVisible() const {
    return m_isPinned && m_popupWindow && m_popupWindow->isPanelVisible();
}

void AppState::prepareFirstPanel() {
    if (m_popupWindow || !m_services.makePopupWindow || m_readingKeysAhead)
        return;
    m_readingKeysAhead = true;
    providers::APIKeyStore* store = m_services.keyStore ? m_services.keyStore : &providers::APIKeyStore::shared();
    // The secret service answers over D-Bus, slowly when it is busy: off the main thread, where a
    // shortcut pressed meanwhile would wait for it. The store keeps its cache under a lock.
    m_keyReadAhead = QtConcurrent::run([store] { return store->preloadAPIKeys(); });
    m_keyReadAhead.then(this, [self = QPointer<AppState>(this)](bool read) {
        if (!self)
            return;
        self->m_readingKeysAhead = false;
        // A panel shown meanwhile was built by its own first show.
        if (!read || self->m_popupWindow)
            return;
        self->toolPanelModel();
        self->m_popupWindow = self->m_services.makePopupWindow(*self);
        self->m_popupWindow->prepare();
    });
}

void AppState::showPanel(const std::optional<platform::BottomLeftRect>& anchor) {
    // A pinned panel on screen already shows the new content where it is.
    if (isPinnedAndVisible())
        return;
    if (!m_popupWindow) {
        if (!m_services.makePopupWindow)
            qFatal("AppState: no panel window factory was given");
        m_popupWindow = m_services.makePopupWindow(*this);
    }
    m_popupWindow->show(anchor);
}

void AppState::handleSelectionHotkey(Mode mode, std::optional<platform::ServerTime> pressedAt) {
    if (!m_services.capture)
        return;
    if (m_popupWindow)
        m_popupWindow->expectAnswer();
    m_services.capture->captureSelectedText(rawValue(mode), [self = QPointer<AppState>(this), mode](
                                                                std::optional<QString> text) {
        if (!self)
            return;
        if (text && !text->isEmpty()) {
            self->showCapturedText(mode, *text);
            return;
        }
        // Otherwise the shortcut would seem to do nothing at all.
        if (!self->m_services.notify)
            return;
        if (self->m_services.capture->lastCaptureFoundAPasswordField())
            self->m_services.notify(L(QStringLiteral("popup.nothingFromPasswordField")));
        else if (self->m_services.capture->lastCaptureFoundNothingSelectedNow())
            self->m_services.notify(L(QStringLiteral("popup.nothingSelectedNow")));
    }, pressedAt);
}

void AppState::showCapturedText(Mode mode, const QString& text) {
    const platform::BottomLeftRect anchor = m_services.capture->selectionAnchorRect();
    m_activeHistoryID.reset();

    AbstractToolPanelModel& model = toolPanelModel();
    model.activate(mode, text, true);
    if (isPinnedAndVisible())
        VontelLog::log(QStringLiteral("Pinned: updating content in place"));
    else
        showPanel(anchor);

    if (mode == Mode::grammar)
        startGrammarCheck(text, model.selectedProvider());
    else
        model.submit();
}

void AppState::forgetCapture() {
    // The panel now shows something no capture brought: its paste goes to whatever is frontmost by then.
    if (m_services.capture)
        m_services.capture->forgetCapture();
}

void AppState::handleTranslateClipboardShortcut(std::optional<platform::ServerTime> pressedAt) {
    forgetCapture();
    if (m_popupWindow)
        m_popupWindow->expectAnswer();
    const auto translate = [this](const QString& text) {
        if (text.trimmed().isEmpty()) {
            openTool(Mode::translation);
            return;
        }
        AbstractToolPanelModel& model = toolPanelModel();
        model.activate(Mode::translation, text, true);
        showPanel(std::nullopt);
        model.submit();
    };
    if (!m_services.clipboard) {
        translate(QString());
        return;
    }
    // Another application may take its time to hand a large text over; meanwhile the event loop goes on.
    m_services.clipboard->readText(this, [this, translate](platform::ClipboardText read) {
        // Otherwise the empty tool would open with no word why.
        if (read.unanswered) {
            VontelLog::log(QStringLiteral("Translate Clipboard: the clipboard's owner did not hand its text over"));
            if (m_services.notify)
                m_services.notify(L(QStringLiteral("popup.clipboardUnreadable")));
        }
        translate(read.text.value_or(QString()));
    }, pressedAt);
}

void AppState::openTool(Mode mode) {
    forgetCapture();
    toolPanelModel().activate(mode, QString(), true);
    showPanel(std::nullopt);
}

void AppState::dismissPopup() {
    // A capture or paste still waiting on the desktop ends with the panel, and types nothing more.
    if (m_services.capture)
        m_services.capture->cancel();
    closePopup();
}

void AppState::closePopup() {
    if (m_popupWindow)
        m_popupWindow->close();
    // A model that was never created has no translation to stop.
    if (m_toolPanelModel)
        m_toolPanelModel->cancelTranslation(false);
    m_grammarTask.cancel();
    m_grammarTask = {};
    m_grammarTaskRunning = false;
    ++m_grammarGeneration;
    setIsLoading(false);
}

void AppState::togglePin() {
    const bool pinned = !m_isPinned;
    setIsPinned(pinned);
    settings()->setValue(QLatin1String(kPinnedKey), pinned);
    if (!m_popupWindow)
        return;
    if (pinned)
        m_popupWindow->removeClickMonitor();
    else
        m_popupWindow->installClickMonitor();
}

void AppState::toggleWideLayout() {
    const bool wide = !m_isWideLayout;
    setIsWideLayout(wide);
    settings()->setValue(QLatin1String(kWideKey), wide);
    if (m_popupWindow)
        m_popupWindow->applyLayoutWidth();
}

void AppState::copyCorrectedText() {
    if (!m_correctionResult || !m_services.clipboard)
        return;
    // Set over what is there: an emptied clipboard is a keeper's to fill, which may get in between.
    m_services.clipboard->setText(m_correctionResult->correctedText);
}

void AppState::replaceSelection(const QString& text) {
    if (text.isEmpty())
        return;
    // Never emptied first: a keeper would fill an emptied clipboard in between, and the paste be skipped.
    if (m_services.clipboard)
        m_services.clipboard->setText(text);
    // A key the user presses from now on may reach the window before the paste key does.
    const std::optional<std::uint64_t> keysBefore =
        m_services.capture ? std::optional(m_services.capture->userKeyPresses()) : std::nullopt;
    // A capture still running is not ended: the paste that follows tells the user it ran.
    closePopup();
    // The paste waits until the panel has gone and the captured window can take the focus back.
    m_services.schedule(kPasteDelay, [self = QPointer<AppState>(this), text, keysBefore] {
        if (self && self->m_services.capture)
            self->m_services.capture->simulatePaste(
                [self, text](PasteOutcome outcome) {
                    if (self)
                        self->tellPasteRefused(outcome, text);
                },
                text, keysBefore);
    });
}

void AppState::tellPasteRefused(PasteOutcome outcome, const QString& result) {
    using Outcome = PasteOutcome;
    // The panel has closed already: the user needs to know why, and whether the result waits on the
    // clipboard, as the clipboard says, not as it was meant to be.
    QString reason;
    switch (outcome) {
    case Outcome::pasted:
    // Nothing is known to tell: the result is on the clipboard whether or not it arrived.
    case Outcome::pasteKeySent: return;
    case Outcome::nothingToPaste: reason = QStringLiteral("popup.notReplacedNoTextOnClipboard"); break;
    case Outcome::keysPressed: reason = QStringLiteral("popup.notReplacedKeysPressed"); break;
    case Outcome::windowUnreachable: reason = QStringLiteral("popup.notReplacedWindowGone"); break;
    case Outcome::noLongerSelected: reason = QStringLiteral("popup.notReplacedSelectionChanged"); break;
    case Outcome::noTextField: reason = QStringLiteral("popup.notReplacedNoTextField"); break;
    case Outcome::refusedByTerminal: reason = QStringLiteral("popup.notReplacedTerminal"); break;
    case Outcome::clipboardKept: reason = QStringLiteral("popup.notReplacedClipboardKept"); break;
    case Outcome::clipboardTaken: reason = QStringLiteral("popup.notReplacedClipboardTaken"); break;
    case Outcome::selectionKept: reason = QStringLiteral("popup.notReplacedTerminalSelection"); break;
    case Outcome::interrupted: reason = QStringLiteral("popup.notReplacedCaptureRunning"); break;
    case Outcome::passwordField: reason = QStringLiteral("popup.notReplacedPasswordField"); break;
    case Outcome::unconfirmed: reason = QStringLiteral("popup.replaceUnconfirmed"); break;
    }
    const auto tell = [this, reason](bool onClipboard) {
        VontelLog::log(QStringLiteral("Replace notice: ") + reason +
                       (onClipboard ? QStringLiteral("; the result is on the clipboard")
                                    : QStringLiteral("; the result is not on the clipboard")));
        const QString where =
            L(onClipboard ? QStringLiteral("popup.resultOnClipboard") : QStringLiteral("popup.resultNotOnClipboard"));
        if (m_services.notify)
            m_services.notify(L(reason, where));
    };
    platform::Clipboard* clipboard = m_services.clipboard;
    if (!clipboard || clipboard->ownsContent()) {
        tell(clipboard && clipboard->text() == result);
        return;
    }
    // A keeper may hold the result as its own copy: the text says, read without holding the event loop.
    clipboard->readText(this, [tell, result](platform::ClipboardText read) { tell(read.text == result); },
                        std::nullopt);
}

void AppState::openHistory(const HistoryEntry& entry) {
    forgetCapture();
    AbstractToolPanelModel& model = toolPanelModel();
    if (const auto* translation = std::get_if<HistoryEntry::Translation>(&entry.payload)) {
        model.activate(Mode::translation, entry.originalText, true);
        model.restoreTranslation(entry.originalText, entry.contextNotes, entry.id, translation->text);
    } else {
        model.activate(Mode::grammar, entry.originalText, true);
        m_activeHistoryID = entry.id;
        setOriginalText(entry.originalText);
        setContextNotes(entry.contextNotes);
        setCorrectionResult(std::get<CorrectionResult>(entry.payload));
        setIsLoading(false);
        setErrorMessage(std::nullopt);
    }
    showPanel(std::nullopt);
}

AbstractSettingsWindowController& AppState::ensureSettingsController() {
    if (!m_settingsController) {
        if (!m_services.makeSettingsController)
            qFatal("AppState: no settings window factory was given");
        m_settingsController = m_services.makeSettingsController(*this);
    }
    return *m_settingsController;
}

void AppState::openSettings(const std::optional<QString>& paneIdentifier) {
    ensureSettingsController().showWindow(paneIdentifier);
}

void AppState::snapshotSettings(const QString& folder, AbstractSettingsWindowController::SnapshotDone done) {
    ensureSettingsController().snapshotPanes(folder, std::move(done));
}

} // namespace vontel
