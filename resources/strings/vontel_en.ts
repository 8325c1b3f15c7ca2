<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name></name>
    <message id="about.changelog">
        <source>about.changelog</source>
        <translation>Changelog</translation>
    </message>
    <message id="about.checking">
        <source>about.checking</source>
        <translation>Checking…</translation>
    </message>
    <message id="about.follow">
        <source>about.follow</source>
        <translation>Follow the Developer</translation>
    </message>
    <message id="about.homepage">
        <source>about.homepage</source>
        <translation>Website</translation>
    </message>
    <message id="about.more">
        <source>about.more</source>
        <translation>More from the Developer</translation>
    </message>
    <message id="about.versionLabel">
        <source>about.versionLabel</source>
        <translation>Version</translation>
    </message>
    <message id="cluster.cn">
        <source>cluster.cn</source>
        <translation>China (Mainland)</translation>
    </message>
    <message id="cluster.eu">
        <source>cluster.eu</source>
        <translation>Europe (Amsterdam)</translation>
    </message>
    <message id="cluster.sg">
        <source>cluster.sg</source>
        <translation>Singapore</translation>
    </message>
    <message id="error.apiError">
        <source>error.apiError</source>
        <translation>The AI service returned an error: %1</translation>
    </message>
    <message id="error.baseURLEmpty">
        <source>error.baseURLEmpty</source>
        <translation>The custom endpoint has no base URL. Enter one in Settings.</translation>
    </message>
    <message id="error.invalidAPIKey">
        <source>error.invalidAPIKey</source>
        <translation>The API key contains a line break or another character that cannot be sent. Enter it again in Settings.</translation>
    </message>
    <message id="error.invalidBaseURL">
        <source>error.invalidBaseURL</source>
        <translation>Invalid base URL: %1</translation>
    </message>
    <message id="error.invalidResponse">
        <source>error.invalidResponse</source>
        <translation>The AI service sent a reply that could not be read. Please try again.</translation>
    </message>
    <message id="error.modelEmpty">
        <source>error.modelEmpty</source>
        <translation>The custom endpoint has no model name. Enter one in Settings.</translation>
    </message>
    <message id="error.network.cancelled">
        <source>error.network.cancelled</source>
        <translation>The request was cancelled.</translation>
    </message>
    <message id="error.network.connectionClosed">
        <source>error.network.connectionClosed</source>
        <translation>The server closed the connection.</translation>
    </message>
    <message id="error.network.connectionLost">
        <source>error.network.connectionLost</source>
        <translation>The network connection was lost.</translation>
    </message>
    <message id="error.network.connectionRefused">
        <source>error.network.connectionRefused</source>
        <translation>The connection was refused.</translation>
    </message>
    <message id="error.network.hostNotFound">
        <source>error.network.hostNotFound</source>
        <translation>The server could not be found.</translation>
    </message>
    <message id="error.network.other">
        <source>error.network.other</source>
        <translation>The request failed (code %1).</translation>
    </message>
    <message id="error.network.protocol">
        <source>error.network.protocol</source>
        <translation>The server's reply could not be read.</translation>
    </message>
    <message id="error.network.proxy">
        <source>error.network.proxy</source>
        <translation>The proxy could not be used.</translation>
    </message>
    <message id="error.network.redirect">
        <source>error.network.redirect</source>
        <translation>The server redirected the request too often or unsafely.</translation>
    </message>
    <message id="error.network.secureConnection">
        <source>error.network.secureConnection</source>
        <translation>A secure connection could not be established.</translation>
    </message>
    <message id="error.network.timedOut">
        <source>error.network.timedOut</source>
        <translation>The request timed out.</translation>
    </message>
    <message id="error.network.unavailable">
        <source>error.network.unavailable</source>
        <translation>The network is not available.</translation>
    </message>
    <message id="error.networkError">
        <source>error.networkError</source>
        <translation>Network error: %1</translation>
    </message>
    <message id="error.noAPIKey">
        <source>error.noAPIKey</source>
        <translation>No API key. Add one in Settings.</translation>
    </message>
    <message id="error.noProvider">
        <source>error.noProvider</source>
        <translation>No configured AI provider. Add an API key and model in Settings.</translation>
    </message>
    <message id="error.timedOut">
        <source>error.timedOut</source>
        <translation>The request timed out. Please try again.</translation>
    </message>
    <message id="menu.checkSelected">
        <source>menu.checkSelected</source>
        <translation>Check Selected Text</translation>
    </message>
    <message id="menu.clearHistory">
        <source>menu.clearHistory</source>
        <translation>Clear History</translation>
    </message>
    <message id="menu.grammarCheck">
        <source>menu.grammarCheck</source>
        <translation>Grammar Check</translation>
    </message>
    <message id="menu.noRecent">
        <source>menu.noRecent</source>
        <translation>No Recent Results</translation>
    </message>
    <message id="menu.openRecent">
        <source>menu.openRecent</source>
        <translation>Recent</translation>
    </message>
    <message id="menu.quickTranslate">
        <source>menu.quickTranslate</source>
        <translation>Quick Translate</translation>
    </message>
    <message id="menu.quit">
        <source>menu.quit</source>
        <translation>Quit Vontel</translation>
    </message>
    <message id="menu.settings">
        <source>menu.settings</source>
        <translation>Settings…</translation>
    </message>
    <message id="menu.translateClipboard">
        <source>menu.translateClipboard</source>
        <translation>Translate Clipboard</translation>
    </message>
    <message id="menu.translateSelection">
        <source>menu.translateSelection</source>
        <translation>Translate Selected Text</translation>
    </message>
    <message id="pageTranslation.error.injectionFailed">
        <source>pageTranslation.error.injectionFailed</source>
        <translation>Injection failed: %1</translation>
    </message>
    <message id="pageTranslation.error.lengthMismatch">
        <source>pageTranslation.error.lengthMismatch</source>
        <translation>Translation length mismatch (%1 vs %2).</translation>
    </message>
    <message id="pageTranslation.error.noText">
        <source>pageTranslation.error.noText</source>
        <translation>No translatable text found.</translation>
    </message>
    <message id="pageTranslation.error.pageNotLoaded">
        <source>pageTranslation.error.pageNotLoaded</source>
        <translation>the page could not be loaded</translation>
    </message>
    <message id="pageTranslation.error.readFailed">
        <source>pageTranslation.error.readFailed</source>
        <translation>Failed to read content: %1</translation>
    </message>
    <message id="pageTranslation.error.renderFailed">
        <source>pageTranslation.error.renderFailed</source>
        <translation>Failed to render content: %1</translation>
    </message>
    <message id="pageTranslation.error.scriptDidNotRun">
        <source>pageTranslation.error.scriptDidNotRun</source>
        <translation>the page did not run the script</translation>
    </message>
    <message id="pageTranslation.title">
        <source>pageTranslation.title</source>
        <translation>Translate Page</translation>
    </message>
    <message id="pageTranslation.translated">
        <source>pageTranslation.translated</source>
        <translation>Translated</translation>
    </message>
    <message id="pageTranslation.translating">
        <source>pageTranslation.translating</source>
        <translation>Translating…</translation>
    </message>
    <message id="popup.actionGrammar">
        <source>popup.actionGrammar</source>
        <translation>Check</translation>
    </message>
    <message id="popup.actionTranslate">
        <source>popup.actionTranslate</source>
        <translation>Translate</translation>
    </message>
    <message id="popup.aiService">
        <source>popup.aiService</source>
        <translation>AI Service</translation>
    </message>
    <message id="popup.answerControls">
        <source>popup.answerControls</source>
        <translation>Press Enter to reach its tables and code, Escape to come back.</translation>
    </message>
    <message id="popup.chipDescription">
        <source>popup.chipDescription</source>
        <translation>Replaced “%1” with “%2”. %3</translation>
    </message>
    <message id="popup.clipboardUnreadable">
        <source>popup.clipboardUnreadable</source>
        <translation>The clipboard could not be read: the application holding it did not hand its text over.</translation>
    </message>
    <message id="popup.configureService">
        <source>popup.configureService</source>
        <translation>Set Up AI Service</translation>
    </message>
    <message id="popup.copied">
        <source>popup.copied</source>
        <translation>Copied</translation>
    </message>
    <message id="popup.copyCorrectedText">
        <source>popup.copyCorrectedText</source>
        <translation>Copy Corrected Text</translation>
    </message>
    <message id="popup.copyTranslation">
        <source>popup.copyTranslation</source>
        <translation>Copy Translation</translation>
    </message>
    <message id="popup.corrected">
        <source>popup.corrected</source>
        <translation>Corrected</translation>
    </message>
    <message id="popup.followUpGrammar">
        <source>popup.followUpGrammar</source>
        <translation>Add context or ask for changes…</translation>
    </message>
    <message id="popup.followUpTranslation">
        <source>popup.followUpTranslation</source>
        <translation>Ask for changes, e.g. “more formal”…</translation>
    </message>
    <message id="popup.goodToKnow">
        <source>popup.goodToKnow</source>
        <translation>Good to Know</translation>
    </message>
    <message id="popup.grammarResult">
        <source>popup.grammarResult</source>
        <translation>Grammar Check Result</translation>
    </message>
    <message id="popup.looksGreat">
        <source>popup.looksGreat</source>
        <translation>Looks great!</translation>
    </message>
    <message id="popup.narrowLayout">
        <source>popup.narrowLayout</source>
        <translation>Narrow Layout</translation>
    </message>
    <message id="popup.noIssues">
        <source>popup.noIssues</source>
        <translation>No grammar issues found.</translation>
    </message>
    <message id="popup.notReplacedCaptureRunning">
        <source>popup.notReplacedCaptureRunning</source>
        <translation>Not replaced: a selection was still being captured. %1</translation>
    </message>
    <message id="popup.notReplacedClipboardKept">
        <source>popup.notReplacedClipboardKept</source>
        <translation>Not replaced: the application that was asked to copy the selection kept the clipboard. %1</translation>
    </message>
    <message id="popup.notReplacedClipboardTaken">
        <source>popup.notReplacedClipboardTaken</source>
        <translation>Not replaced: another application set the clipboard meanwhile, and it is left as it is. %1</translation>
    </message>
    <message id="popup.nothingSelectedNow">
        <source>popup.nothingSelectedNow</source>
        <translation>Nothing taken: this window does not show what is selected in it, and nothing was selected there since the last click or key press. Select the text again, then press the shortcut.</translation>
    </message>
    <message id="popup.nothingFromPasswordField">
        <source>popup.nothingFromPasswordField</source>
        <translation>Nothing is taken from a password field.</translation>
    </message>
    <message id="popup.replaceUnconfirmed">
        <source>popup.replaceUnconfirmed</source>
        <translation>Replace not confirmed: the terminal's text, as it could be read, did not show the paste. Look at the terminal before pasting again. %1</translation>
    </message>
    <message id="popup.notReplacedPasswordField">
        <source>popup.notReplacedPasswordField</source>
        <translation>Not replaced: the focus is on a password field. %1</translation>
    </message>
    <message id="popup.notReplacedKeysPressed">
        <source>popup.notReplacedKeysPressed</source>
        <translation>Not replaced: a key was pressed as the paste was about to go in. %1</translation>
    </message>
    <message id="popup.notReplacedNoTextOnClipboard">
        <source>popup.notReplacedNoTextOnClipboard</source>
        <translation>Not replaced: the clipboard held no text to paste. %1</translation>
    </message>
    <message id="popup.notReplacedNoTextField">
        <source>popup.notReplacedNoTextField</source>
        <translation>Not replaced: the focus is not in a text field. %1</translation>
    </message>
    <message id="popup.notReplacedSelectionChanged">
        <source>popup.notReplacedSelectionChanged</source>
        <translation>Not replaced: the text is no longer selected. %1</translation>
    </message>
    <message id="popup.notReplacedTerminal">
        <source>popup.notReplacedTerminal</source>
        <translation>Not replaced: a terminal would run its line breaks or control characters as commands, or not show all of what it types. %1</translation>
    </message>
    <message id="popup.notReplacedTerminalSelection">
        <source>popup.notReplacedTerminalSelection</source>
        <translation>Not replaced: the terminal kept its own selection, which its paste would have typed instead. %1</translation>
    </message>
    <message id="popup.notReplacedWindowGone">
        <source>popup.notReplacedWindowGone</source>
        <translation>Not replaced: its window could not be brought back. %1</translation>
    </message>
    <message id="popup.openSettings">
        <source>popup.openSettings</source>
        <translation>Open Settings</translation>
    </message>
    <message id="popup.pin">
        <source>popup.pin</source>
        <translation>Pin Panel</translation>
    </message>
    <message id="popup.replace">
        <source>popup.replace</source>
        <translation>Replace</translation>
    </message>
    <message id="popup.replacedInfix">
        <source>popup.replacedInfix</source>
        <translation>with</translation>
    </message>
    <message id="popup.replacedPrefix">
        <source>popup.replacedPrefix</source>
        <translation>Replaced</translation>
    </message>
    <message id="popup.replacedWith">
        <source>popup.replacedWith</source>
        <translation>Replaced “%1” with “%2”</translation>
    </message>
    <message id="popup.resultNotOnClipboard">
        <source>popup.resultNotOnClipboard</source>
        <translation>The result is not on the clipboard.</translation>
    </message>
    <message id="popup.resultOnClipboard">
        <source>popup.resultOnClipboard</source>
        <translation>The result is on the clipboard.</translation>
    </message>
    <message id="popup.retry">
        <source>popup.retry</source>
        <translation>Try Again</translation>
    </message>
    <message id="popup.textToProcess">
        <source>popup.textToProcess</source>
        <translation>Text to process</translation>
    </message>
    <message id="popup.tool">
        <source>popup.tool</source>
        <translation>Tool</translation>
    </message>
    <message id="popup.spokenResult">
        <source>popup.spokenResult</source>
        <translation>%1: %2</translation>
    </message>
    <message id="popup.translating">
        <source>popup.translating</source>
        <translation>Translating…</translation>
    </message>
    <message id="popup.translation">
        <source>popup.translation</source>
        <translation>Translation</translation>
    </message>
    <message id="popup.unpin">
        <source>popup.unpin</source>
        <translation>Unpin Panel</translation>
    </message>
    <message id="popup.wideLayout">
        <source>popup.wideLayout</source>
        <translation>Wide Layout</translation>
    </message>
    <message id="provider.connected">
        <source>provider.connected</source>
        <translation>Connected · model %1</translation>
    </message>
    <message id="provider.custom">
        <source>provider.custom</source>
        <translation>Custom (OpenAI-compatible)</translation>
    </message>
    <message id="settings.general.installUpdate">
        <source>settings.general.installUpdate</source>
        <translation>Install Update</translation>
    </message>
    <message id="settings.general.language">
        <source>settings.general.language</source>
        <translation>Language</translation>
    </message>
    <message id="settings.general.scene">
        <source>settings.general.scene</source>
        <translation>Writing Scene</translation>
    </message>
    <message id="settings.language.system">
        <source>settings.language.system</source>
        <translation>Follow System</translation>
    </message>
    <message id="settings.moreInfo">
        <source>settings.moreInfo</source>
        <translation>More Information</translation>
    </message>
    <message id="settings.permissions.grant">
        <source>settings.permissions.grant</source>
        <translation>Grant Access</translation>
    </message>
    <message id="settings.permissions.granted">
        <source>settings.permissions.granted</source>
        <translation>Accessibility Access Granted</translation>
    </message>
    <message id="settings.permissions.help">
        <source>settings.permissions.help</source>
        <translation>Vontel reads the text you select through the desktop’s accessibility interface. Without it, Vontel copies the selection instead.</translation>
    </message>
    <message id="settings.permissions.required">
        <source>settings.permissions.required</source>
        <translation>Accessibility Access Required</translation>
    </message>
    <message id="settings.provider.apiKey">
        <source>settings.provider.apiKey</source>
        <translation>API Key</translation>
    </message>
    <message id="settings.provider.baseURL">
        <source>settings.provider.baseURL</source>
        <translation>Base URL</translation>
    </message>
    <message id="settings.provider.baseURLHelp">
        <source>settings.provider.baseURLHelp</source>
        <translation>The base URL of an OpenAI-compatible API, usually ending in `/v1`. Vontel appends `/chat/completions` itself.</translation>
    </message>
    <message id="settings.provider.cluster">
        <source>settings.provider.cluster</source>
        <translation>Region</translation>
    </message>
    <message id="settings.provider.endpoint">
        <source>settings.provider.endpoint</source>
        <translation>Endpoint</translation>
    </message>
    <message id="settings.provider.getKey">
        <source>settings.provider.getKey</source>
        <translation>Get an API Key</translation>
    </message>
    <message id="settings.provider.hideKey">
        <source>settings.provider.hideKey</source>
        <translation>Hide Key</translation>
    </message>
    <message id="settings.provider.model">
        <source>settings.provider.model</source>
        <translation>Model</translation>
    </message>
    <message id="settings.provider.modelDefault">
        <source>settings.provider.modelDefault</source>
        <translation>Leave empty to use the default model, %1</translation>
    </message>
    <message id="settings.provider.modelRequired">
        <source>settings.provider.modelRequired</source>
        <translation>The custom endpoint needs a model name.</translation>
    </message>
    <message id="settings.provider.provider">
        <source>settings.provider.provider</source>
        <translation>Provider</translation>
    </message>
    <message id="settings.provider.showKey">
        <source>settings.provider.showKey</source>
        <translation>Show Key</translation>
    </message>
    <message id="settings.provider.validateAndSave">
        <source>settings.provider.validateAndSave</source>
        <translation>Validate &amp; Save</translation>
    </message>
    <message id="settings.provider.validating">
        <source>settings.provider.validating</source>
        <translation>Validating…</translation>
    </message>
    <message id="settings.scene.casual">
        <source>settings.scene.casual</source>
        <translation>Casual</translation>
    </message>
    <message id="settings.scene.casual.note">
        <source>settings.scene.casual.note</source>
        <translation>Posts and replies on X</translation>
    </message>
    <message id="settings.scene.formal">
        <source>settings.scene.formal</source>
        <translation>Formal</translation>
    </message>
    <message id="settings.scene.formal.note">
        <source>settings.scene.formal.note</source>
        <translation>Work email, documents and announcements</translation>
    </message>
    <message id="settings.scene.neutral">
        <source>settings.scene.neutral</source>
        <translation>Neutral</translation>
    </message>
    <message id="settings.tab.about">
        <source>settings.tab.about</source>
        <translation>About</translation>
    </message>
    <message id="settings.tab.general">
        <source>settings.tab.general</source>
        <translation>General</translation>
    </message>
    <message id="settings.tab.provider">
        <source>settings.tab.provider</source>
        <translation>Provider</translation>
    </message>
    <message id="settings.tab.shortcuts">
        <source>settings.tab.shortcuts</source>
        <translation>Shortcuts</translation>
    </message>
    <message id="shortcut.clear">
        <source>shortcut.clear</source>
        <translation>Clear Shortcut</translation>
    </message>
    <message id="shortcut.clearFor">
        <source>shortcut.clearFor</source>
        <translation>Clear the Shortcut of %1</translation>
    </message>
    <message id="shortcut.inUse">
        <source>shortcut.inUse</source>
        <translation>%1 is already the shortcut of %2.</translation>
    </message>
    <message id="shortcut.plateName">
        <source>shortcut.plateName</source>
        <translation>%1: %2</translation>
    </message>
    <message id="shortcut.pressKeys">
        <source>shortcut.pressKeys</source>
        <translation>Press keys…</translation>
    </message>
    <message id="shortcut.record">
        <source>shortcut.record</source>
        <translation>Record Shortcut</translation>
    </message>
    <message id="shortcut.reserved.closeWindow">
        <source>shortcut.reserved.closeWindow</source>
        <translation>Close Window</translation>
    </message>
    <message id="shortcut.reserved.copy">
        <source>shortcut.reserved.copy</source>
        <translation>Copy</translation>
    </message>
    <message id="shortcut.reserved.cut">
        <source>shortcut.reserved.cut</source>
        <translation>Cut</translation>
    </message>
    <message id="shortcut.reserved.paste">
        <source>shortcut.reserved.paste</source>
        <translation>Paste</translation>
    </message>
    <message id="shortcut.reserved.selectAll">
        <source>shortcut.reserved.selectAll</source>
        <translation>Select All</translation>
    </message>
    <message id="shortcut.reserved.undo">
        <source>shortcut.reserved.undo</source>
        <translation>Undo</translation>
    </message>
    <message id="shortcut.resetFor">
        <source>shortcut.resetFor</source>
        <translation>Reset %1 to Default</translation>
    </message>
    <message id="shortcut.taken">
        <source>shortcut.taken</source>
        <translation>Another application uses this shortcut, so it does not reach Vontel.</translation>
    </message>
    <message id="shortcut.reset">
        <source>shortcut.reset</source>
        <translation>Reset to Default</translation>
    </message>
    <message id="tool.grammar">
        <source>tool.grammar</source>
        <translation>Grammar Check</translation>
    </message>
    <message id="tool.translation">
        <source>tool.translation</source>
        <translation>Translation</translation>
    </message>
    <message id="updater.error.httpStatus">
        <source>updater.error.httpStatus</source>
        <translation>The update server answered with HTTP status %1.</translation>
    </message>
    <message id="updater.error.insecureFeed">
        <source>updater.error.insecureFeed</source>
        <translation>The update feed address is not a secure (https) address.</translation>
    </message>
    <message id="updater.error.invalidFeed">
        <source>updater.error.invalidFeed</source>
        <translation>The update feed could not be read.</translation>
    </message>
    <message id="updater.error.noFeed">
        <source>updater.error.noFeed</source>
        <translation>This build has no update feed configured.</translation>
    </message>
    <message id="updater.error.timedOut">
        <source>updater.error.timedOut</source>
        <translation>The update server did not answer in time.</translation>
    </message>
    <message id="updater.error.tooLarge">
        <source>updater.error.tooLarge</source>
        <translation>The update feed is too large.</translation>
    </message>
    <message id="updater.menu.check">
        <source>updater.menu.check</source>
        <translation>Check for Updates</translation>
    </message>
    <message id="updater.menu.checking">
        <source>updater.menu.checking</source>
        <translation>Checking for Updates…</translation>
    </message>
    <message id="updater.menu.updateTo">
        <source>updater.menu.updateTo</source>
        <translation>Update to Version %1…</translation>
    </message>
    <message id="updater.status.available">
        <source>updater.status.available</source>
        <translation>Version %1 is available.</translation>
    </message>
    <message id="updater.status.noFeed">
        <source>updater.status.noFeed</source>
        <translation>This build has no update feed, so Vontel does not look for updates.</translation>
    </message>
    <message id="updater.status.automaticOff">
        <source>updater.status.automaticOff</source>
        <translation>Automatic update checks are off.</translation>
    </message>
    <message id="updater.status.background">
        <source>updater.status.background</source>
        <translation>Vontel checks for updates automatically in the background.</translation>
    </message>
    <message id="updater.status.checking">
        <source>updater.status.checking</source>
        <translation>Checking for updates…</translation>
    </message>
    <message id="updater.status.failed">
        <source>updater.status.failed</source>
        <translation>The update check failed: %1</translation>
    </message>
    <message id="updater.status.lastChecked">
        <source>updater.status.lastChecked</source>
        <translation>Last checked: %1</translation>
    </message>
    <message id="updater.status.upToDate">
        <source>updater.status.upToDate</source>
        <translation>Vontel is up to date.</translation>
    </message>
</context>
</TS>
