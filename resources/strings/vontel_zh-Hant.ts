<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="about.changelog">
        <source>about.changelog</source>
        <translation>更新紀錄</translation>
    </message>
    <message id="about.checking">
        <source>about.checking</source>
        <translation>正在檢查…</translation>
    </message>
    <message id="about.follow">
        <source>about.follow</source>
        <translation>追蹤開發者</translation>
    </message>
    <message id="about.homepage">
        <source>about.homepage</source>
        <translation>官方網站</translation>
    </message>
    <message id="about.more">
        <source>about.more</source>
        <translation>開發者的其他作品</translation>
    </message>
    <message id="about.versionLabel">
        <source>about.versionLabel</source>
        <translation>版本</translation>
    </message>
    <message id="cluster.cn">
        <source>cluster.cn</source>
        <translation>中國大陸</translation>
    </message>
    <message id="cluster.eu">
        <source>cluster.eu</source>
        <translation>歐洲（阿姆斯特丹）</translation>
    </message>
    <message id="cluster.sg">
        <source>cluster.sg</source>
        <translation>新加坡</translation>
    </message>
    <message id="error.apiError">
        <source>error.apiError</source>
        <translation>AI 服務傳回錯誤：%1</translation>
    </message>
    <message id="error.baseURLEmpty">
        <source>error.baseURLEmpty</source>
        <translation>自訂端點缺少 API 網址，請在設定中填寫。</translation>
    </message>
    <message id="error.invalidAPIKey">
        <source>error.invalidAPIKey</source>
        <translation>API 金鑰包含換行符或其他無法傳送的字元，請在設定中重新填寫。</translation>
    </message>
    <message id="error.invalidBaseURL">
        <source>error.invalidBaseURL</source>
        <translation>API 網址無效：%1</translation>
    </message>
    <message id="error.invalidResponse">
        <source>error.invalidResponse</source>
        <translation>無法讀取 AI 服務的回覆，請再試一次。</translation>
    </message>
    <message id="error.modelEmpty">
        <source>error.modelEmpty</source>
        <translation>自訂端點缺少模型名稱，請在設定中填寫。</translation>
    </message>
    <message id="error.network.cancelled">
        <source>error.network.cancelled</source>
        <translation>要求已取消。</translation>
    </message>
    <message id="error.network.connectionClosed">
        <source>error.network.connectionClosed</source>
        <translation>伺服器關閉了連線。</translation>
    </message>
    <message id="error.network.connectionLost">
        <source>error.network.connectionLost</source>
        <translation>網路連線已中斷。</translation>
    </message>
    <message id="error.network.connectionRefused">
        <source>error.network.connectionRefused</source>
        <translation>連線遭到拒絕。</translation>
    </message>
    <message id="error.network.hostNotFound">
        <source>error.network.hostNotFound</source>
        <translation>找不到伺服器。</translation>
    </message>
    <message id="error.network.other">
        <source>error.network.other</source>
        <translation>要求失敗（代碼 %1）。</translation>
    </message>
    <message id="error.network.protocol">
        <source>error.network.protocol</source>
        <translation>無法讀取伺服器的回覆。</translation>
    </message>
    <message id="error.network.proxy">
        <source>error.network.proxy</source>
        <translation>無法使用 Proxy 伺服器。</translation>
    </message>
    <message id="error.network.redirect">
        <source>error.network.redirect</source>
        <translation>伺服器重新導向次數過多或不安全。</translation>
    </message>
    <message id="error.network.secureConnection">
        <source>error.network.secureConnection</source>
        <translation>無法建立安全連線。</translation>
    </message>
    <message id="error.network.timedOut">
        <source>error.network.timedOut</source>
        <translation>要求逾時。</translation>
    </message>
    <message id="error.network.unavailable">
        <source>error.network.unavailable</source>
        <translation>網路無法使用。</translation>
    </message>
    <message id="error.networkError">
        <source>error.networkError</source>
        <translation>網路錯誤：%1</translation>
    </message>
    <message id="error.noAPIKey">
        <source>error.noAPIKey</source>
        <translation>尚未填寫 API 金鑰，請在設定中新增。</translation>
    </message>
    <message id="error.noProvider">
        <source>error.noProvider</source>
        <translation>尚未設定 AI 服務，請在設定中填寫 API 金鑰和模型。</translation>
    </message>
    <message id="error.timedOut">
        <source>error.timedOut</source>
        <translation>要求逾時，請再試一次。</translation>
    </message>
    <message id="menu.checkSelected">
        <source>menu.checkSelected</source>
        <translation>檢查選取的文字</translation>
    </message>
    <message id="menu.clearHistory">
        <source>menu.clearHistory</source>
        <translation>清除紀錄</translation>
    </message>
    <message id="menu.grammarCheck">
        <source>menu.grammarCheck</source>
        <translation>文法檢查</translation>
    </message>
    <message id="menu.noRecent">
        <source>menu.noRecent</source>
        <translation>沒有最近的紀錄</translation>
    </message>
    <message id="menu.openRecent">
        <source>menu.openRecent</source>
        <translation>最近的紀錄</translation>
    </message>
    <message id="menu.quickTranslate">
        <source>menu.quickTranslate</source>
        <translation>快速翻譯</translation>
    </message>
    <message id="menu.quit">
        <source>menu.quit</source>
        <translation>結束 Vontel</translation>
    </message>
    <message id="menu.settings">
        <source>menu.settings</source>
        <translation>設定…</translation>
    </message>
    <message id="menu.translateClipboard">
        <source>menu.translateClipboard</source>
        <translation>翻譯剪貼簿</translation>
    </message>
    <message id="menu.translateSelection">
        <source>menu.translateSelection</source>
        <translation>翻譯選取的文字</translation>
    </message>
    <message id="pageTranslation.error.injectionFailed">
        <source>pageTranslation.error.injectionFailed</source>
        <translation>無法寫入譯文：%1</translation>
    </message>
    <message id="pageTranslation.error.lengthMismatch">
        <source>pageTranslation.error.lengthMismatch</source>
        <translation>譯文數量不符（%1 對 %2）。</translation>
    </message>
    <message id="pageTranslation.error.noText">
        <source>pageTranslation.error.noText</source>
        <translation>沒有找到可翻譯的文字。</translation>
    </message>
    <message id="pageTranslation.error.pageNotLoaded">
        <source>pageTranslation.error.pageNotLoaded</source>
        <translation>頁面無法載入</translation>
    </message>
    <message id="pageTranslation.error.readFailed">
        <source>pageTranslation.error.readFailed</source>
        <translation>無法讀取內容：%1</translation>
    </message>
    <message id="pageTranslation.error.renderFailed">
        <source>pageTranslation.error.renderFailed</source>
        <translation>無法顯示內容：%1</translation>
    </message>
    <message id="pageTranslation.error.scriptDidNotRun">
        <source>pageTranslation.error.scriptDidNotRun</source>
        <translation>頁面沒有執行腳本</translation>
    </message>
    <message id="pageTranslation.title">
        <source>pageTranslation.title</source>
        <translation>翻譯網頁</translation>
    </message>
    <message id="pageTranslation.translated">
        <source>pageTranslation.translated</source>
        <translation>已翻譯</translation>
    </message>
    <message id="pageTranslation.translating">
        <source>pageTranslation.translating</source>
        <translation>正在翻譯…</translation>
    </message>
    <message id="popup.actionGrammar">
        <source>popup.actionGrammar</source>
        <translation>檢查</translation>
    </message>
    <message id="popup.actionTranslate">
        <source>popup.actionTranslate</source>
        <translation>翻譯</translation>
    </message>
    <message id="popup.aiService">
        <source>popup.aiService</source>
        <translation>AI 服務</translation>
    </message>
    <message id="popup.answerControls">
        <source>popup.answerControls</source>
        <translation>按 Enter 鍵進入其中的表格和程式碼，按 Esc 鍵返回。</translation>
    </message>
    <message id="popup.chipDescription">
        <source>popup.chipDescription</source>
        <translation>已將「%1」改為「%2」。%3</translation>
    </message>
    <message id="popup.clipboardUnreadable">
        <source>popup.clipboardUnreadable</source>
        <translation>無法讀取剪貼簿：持有剪貼簿內容的應用程式沒有交出其中的文字。</translation>
    </message>
    <message id="popup.configureService">
        <source>popup.configureService</source>
        <translation>設定 AI 服務</translation>
    </message>
    <message id="popup.copied">
        <source>popup.copied</source>
        <translation>已複製</translation>
    </message>
    <message id="popup.copyCorrectedText">
        <source>popup.copyCorrectedText</source>
        <translation>複製修改後的文字</translation>
    </message>
    <message id="popup.copyTranslation">
        <source>popup.copyTranslation</source>
        <translation>複製譯文</translation>
    </message>
    <message id="popup.corrected">
        <source>popup.corrected</source>
        <translation>修正後</translation>
    </message>
    <message id="popup.followUpGrammar">
        <source>popup.followUpGrammar</source>
        <translation>補充背景或提出修改要求…</translation>
    </message>
    <message id="popup.followUpTranslation">
        <source>popup.followUpTranslation</source>
        <translation>提出修改要求，例如「更正式一點」…</translation>
    </message>
    <message id="popup.goodToKnow">
        <source>popup.goodToKnow</source>
        <translation>小提醒</translation>
    </message>
    <message id="popup.grammarResult">
        <source>popup.grammarResult</source>
        <translation>文法檢查結果</translation>
    </message>
    <message id="popup.looksGreat">
        <source>popup.looksGreat</source>
        <translation>寫得很好！</translation>
    </message>
    <message id="popup.narrowLayout">
        <source>popup.narrowLayout</source>
        <translation>窄版版面</translation>
    </message>
    <message id="popup.noIssues">
        <source>popup.noIssues</source>
        <translation>沒有發現文法問題。</translation>
    </message>
    <message id="popup.notReplacedCaptureRunning">
        <source>popup.notReplacedCaptureRunning</source>
        <translation>未取代：當時仍在擷取另一處選取的文字。%1</translation>
    </message>
    <message id="popup.notReplacedClipboardKept">
        <source>popup.notReplacedClipboardKept</source>
        <translation>未取代：被要求複製所選文字的應用程式佔用了剪貼簿。%1</translation>
    </message>
    <message id="popup.notReplacedClipboardTaken">
        <source>popup.notReplacedClipboardTaken</source>
        <translation>未取代：其他應用程式在此期間設定了剪貼簿，剪貼簿保持不變。%1</translation>
    </message>
    <message id="popup.nothingSelectedNow">
        <source>popup.nothingSelectedNow</source>
        <translation>未讀取任何內容：此視窗不顯示其中選取的內容，且自上次點按或按鍵以來未在其中選取任何內容。請重新選取文字，然後按快速鍵。</translation>
    </message>
    <message id="popup.nothingFromPasswordField">
        <source>popup.nothingFromPasswordField</source>
        <translation>不會從密碼欄位中讀取任何內容。</translation>
    </message>
    <message id="popup.replaceUnconfirmed">
        <source>popup.replaceUnconfirmed</source>
        <translation>取代未確認：讀取到的終端機文字中沒有顯示貼上的內容。再次貼上前請先查看終端機。%1</translation>
    </message>
    <message id="popup.notReplacedPasswordField">
        <source>popup.notReplacedPasswordField</source>
        <translation>未取代：焦點在密碼欄位中。%1</translation>
    </message>
    <message id="popup.notReplacedKeysPressed">
        <source>popup.notReplacedKeysPressed</source>
        <translation>未取代：貼上前有按鍵被按下。%1</translation>
    </message>
    <message id="popup.notReplacedNoTextOnClipboard">
        <source>popup.notReplacedNoTextOnClipboard</source>
        <translation>未取代：剪貼簿中沒有可貼上的文字。%1</translation>
    </message>
    <message id="popup.notReplacedNoTextField">
        <source>popup.notReplacedNoTextField</source>
        <translation>未取代：焦點不在文字欄位中。%1</translation>
    </message>
    <message id="popup.notReplacedSelectionChanged">
        <source>popup.notReplacedSelectionChanged</source>
        <translation>未取代：原文字已不再處於選取狀態。%1</translation>
    </message>
    <message id="popup.notReplacedTerminal">
        <source>popup.notReplacedTerminal</source>
        <translation>未取代：終端機會把其中的換行字元或控制字元當作命令執行，或不顯示其中的部分字元。%1</translation>
    </message>
    <message id="popup.notReplacedTerminalSelection">
        <source>popup.notReplacedTerminalSelection</source>
        <translation>未取代：終端機保留了它自己的選取內容，貼上只會輸入那段內容。%1</translation>
    </message>
    <message id="popup.notReplacedWindowGone">
        <source>popup.notReplacedWindowGone</source>
        <translation>未取代：無法回到原視窗。%1</translation>
    </message>
    <message id="popup.openSettings">
        <source>popup.openSettings</source>
        <translation>開啟設定</translation>
    </message>
    <message id="popup.pin">
        <source>popup.pin</source>
        <translation>釘選面板</translation>
    </message>
    <message id="popup.replace">
        <source>popup.replace</source>
        <translation>取代</translation>
    </message>
    <message id="popup.replacedInfix">
        <source>popup.replacedInfix</source>
        <translation>改為</translation>
    </message>
    <message id="popup.replacedPrefix">
        <source>popup.replacedPrefix</source>
        <translation>將</translation>
    </message>
    <message id="popup.replacedWith">
        <source>popup.replacedWith</source>
        <translation>已將「%1」改為「%2」</translation>
    </message>
    <message id="popup.resultNotOnClipboard">
        <source>popup.resultNotOnClipboard</source>
        <translation>結果不在剪貼簿中。</translation>
    </message>
    <message id="popup.resultOnClipboard">
        <source>popup.resultOnClipboard</source>
        <translation>結果已在剪貼簿中。</translation>
    </message>
    <message id="popup.retry">
        <source>popup.retry</source>
        <translation>再試一次</translation>
    </message>
    <message id="popup.textToProcess">
        <source>popup.textToProcess</source>
        <translation>待處理的文字</translation>
    </message>
    <message id="popup.tool">
        <source>popup.tool</source>
        <translation>工具</translation>
    </message>
    <message id="popup.spokenResult">
        <source>popup.spokenResult</source>
        <translation>%1：%2</translation>
    </message>
    <message id="popup.translating">
        <source>popup.translating</source>
        <translation>正在翻譯…</translation>
    </message>
    <message id="popup.translation">
        <source>popup.translation</source>
        <translation>譯文</translation>
    </message>
    <message id="popup.unpin">
        <source>popup.unpin</source>
        <translation>取消釘選</translation>
    </message>
    <message id="popup.wideLayout">
        <source>popup.wideLayout</source>
        <translation>寬版版面</translation>
    </message>
    <message id="provider.connected">
        <source>provider.connected</source>
        <translation>連線成功 · 模型 %1</translation>
    </message>
    <message id="provider.custom">
        <source>provider.custom</source>
        <translation>自訂（相容 OpenAI）</translation>
    </message>
    <message id="settings.general.installUpdate">
        <source>settings.general.installUpdate</source>
        <translation>安裝更新</translation>
    </message>
    <message id="settings.general.language">
        <source>settings.general.language</source>
        <translation>語言</translation>
    </message>
    <message id="settings.general.scene">
        <source>settings.general.scene</source>
        <translation>寫作情境</translation>
    </message>
    <message id="settings.language.system">
        <source>settings.language.system</source>
        <translation>跟隨系統</translation>
    </message>
    <message id="settings.moreInfo">
        <source>settings.moreInfo</source>
        <translation>更多資訊</translation>
    </message>
    <message id="settings.permissions.grant">
        <source>settings.permissions.grant</source>
        <translation>授與權限</translation>
    </message>
    <message id="settings.permissions.granted">
        <source>settings.permissions.granted</source>
        <translation>已取得輔助使用權限</translation>
    </message>
    <message id="settings.permissions.help">
        <source>settings.permissions.help</source>
        <translation>Vontel 透過桌面的輔助使用介面讀取你選取的文字。未啟用時，Vontel 會改為複製選取的內容。</translation>
    </message>
    <message id="settings.permissions.required">
        <source>settings.permissions.required</source>
        <translation>需要輔助使用權限</translation>
    </message>
    <message id="settings.provider.apiKey">
        <source>settings.provider.apiKey</source>
        <translation>API 金鑰</translation>
    </message>
    <message id="settings.provider.baseURL">
        <source>settings.provider.baseURL</source>
        <translation>API 網址</translation>
    </message>
    <message id="settings.provider.baseURLHelp">
        <source>settings.provider.baseURLHelp</source>
        <translation>相容 OpenAI 的 API 基礎網址，通常以 `/v1` 結尾。Vontel 會自動加上 `/chat/completions`。</translation>
    </message>
    <message id="settings.provider.cluster">
        <source>settings.provider.cluster</source>
        <translation>區域</translation>
    </message>
    <message id="settings.provider.endpoint">
        <source>settings.provider.endpoint</source>
        <translation>端點</translation>
    </message>
    <message id="settings.provider.getKey">
        <source>settings.provider.getKey</source>
        <translation>取得 API 金鑰</translation>
    </message>
    <message id="settings.provider.hideKey">
        <source>settings.provider.hideKey</source>
        <translation>隱藏金鑰</translation>
    </message>
    <message id="settings.provider.model">
        <source>settings.provider.model</source>
        <translation>模型</translation>
    </message>
    <message id="settings.provider.modelDefault">
        <source>settings.provider.modelDefault</source>
        <translation>留空則使用預設模型 %1</translation>
    </message>
    <message id="settings.provider.modelRequired">
        <source>settings.provider.modelRequired</source>
        <translation>自訂端點必須填寫模型名稱。</translation>
    </message>
    <message id="settings.provider.provider">
        <source>settings.provider.provider</source>
        <translation>服務供應商</translation>
    </message>
    <message id="settings.provider.showKey">
        <source>settings.provider.showKey</source>
        <translation>顯示金鑰</translation>
    </message>
    <message id="settings.provider.validateAndSave">
        <source>settings.provider.validateAndSave</source>
        <translation>驗證並儲存</translation>
    </message>
    <message id="settings.provider.validating">
        <source>settings.provider.validating</source>
        <translation>正在驗證…</translation>
    </message>
    <message id="settings.scene.casual">
        <source>settings.scene.casual</source>
        <translation>輕鬆</translation>
    </message>
    <message id="settings.scene.casual.note">
        <source>settings.scene.casual.note</source>
        <translation>X 上的貼文和回覆</translation>
    </message>
    <message id="settings.scene.formal">
        <source>settings.scene.formal</source>
        <translation>正式</translation>
    </message>
    <message id="settings.scene.formal.note">
        <source>settings.scene.formal.note</source>
        <translation>工作郵件、文件和公告</translation>
    </message>
    <message id="settings.scene.neutral">
        <source>settings.scene.neutral</source>
        <translation>通用</translation>
    </message>
    <message id="settings.tab.about">
        <source>settings.tab.about</source>
        <translation>關於</translation>
    </message>
    <message id="settings.tab.general">
        <source>settings.tab.general</source>
        <translation>一般</translation>
    </message>
    <message id="settings.tab.provider">
        <source>settings.tab.provider</source>
        <translation>AI 服務</translation>
    </message>
    <message id="settings.tab.shortcuts">
        <source>settings.tab.shortcuts</source>
        <translation>快速鍵</translation>
    </message>
    <message id="shortcut.clear">
        <source>shortcut.clear</source>
        <translation>清除快速鍵</translation>
    </message>
    <message id="shortcut.clearFor">
        <source>shortcut.clearFor</source>
        <translation>清除「%1」的快速鍵</translation>
    </message>
    <message id="shortcut.inUse">
        <source>shortcut.inUse</source>
        <translation>%1 已是「%2」的快速鍵。</translation>
    </message>
    <message id="shortcut.plateName">
        <source>shortcut.plateName</source>
        <translation>%1：%2</translation>
    </message>
    <message id="shortcut.pressKeys">
        <source>shortcut.pressKeys</source>
        <translation>請按下按鍵…</translation>
    </message>
    <message id="shortcut.record">
        <source>shortcut.record</source>
        <translation>錄製快速鍵</translation>
    </message>
    <message id="shortcut.reserved.closeWindow">
        <source>shortcut.reserved.closeWindow</source>
        <translation>關閉視窗</translation>
    </message>
    <message id="shortcut.reserved.copy">
        <source>shortcut.reserved.copy</source>
        <translation>拷貝</translation>
    </message>
    <message id="shortcut.reserved.cut">
        <source>shortcut.reserved.cut</source>
        <translation>剪下</translation>
    </message>
    <message id="shortcut.reserved.paste">
        <source>shortcut.reserved.paste</source>
        <translation>貼上</translation>
    </message>
    <message id="shortcut.reserved.selectAll">
        <source>shortcut.reserved.selectAll</source>
        <translation>全選</translation>
    </message>
    <message id="shortcut.reserved.undo">
        <source>shortcut.reserved.undo</source>
        <translation>還原</translation>
    </message>
    <message id="shortcut.resetFor">
        <source>shortcut.resetFor</source>
        <translation>將「%1」回復預設值</translation>
    </message>
    <message id="shortcut.taken">
        <source>shortcut.taken</source>
        <translation>其他應用程式已佔用此快捷鍵，Vontel 收不到它。</translation>
    </message>
    <message id="shortcut.reset">
        <source>shortcut.reset</source>
        <translation>回復預設值</translation>
    </message>
    <message id="tool.grammar">
        <source>tool.grammar</source>
        <translation>文法檢查</translation>
    </message>
    <message id="tool.translation">
        <source>tool.translation</source>
        <translation>翻譯</translation>
    </message>
    <message id="updater.error.httpStatus">
        <source>updater.error.httpStatus</source>
        <translation>更新伺服器回傳了 HTTP 狀態 %1。</translation>
    </message>
    <message id="updater.error.insecureFeed">
        <source>updater.error.insecureFeed</source>
        <translation>更新來源位址不是安全的 (https) 位址。</translation>
    </message>
    <message id="updater.error.invalidFeed">
        <source>updater.error.invalidFeed</source>
        <translation>無法讀取更新資訊。</translation>
    </message>
    <message id="updater.error.noFeed">
        <source>updater.error.noFeed</source>
        <translation>此版本未設定更新來源。</translation>
    </message>
    <message id="updater.error.timedOut">
        <source>updater.error.timedOut</source>
        <translation>更新伺服器未及時回應。</translation>
    </message>
    <message id="updater.error.tooLarge">
        <source>updater.error.tooLarge</source>
        <translation>更新資訊過大。</translation>
    </message>
    <message id="updater.menu.check">
        <source>updater.menu.check</source>
        <translation>檢查更新</translation>
    </message>
    <message id="updater.menu.checking">
        <source>updater.menu.checking</source>
        <translation>正在檢查更新…</translation>
    </message>
    <message id="updater.menu.updateTo">
        <source>updater.menu.updateTo</source>
        <translation>更新至版本 %1…</translation>
    </message>
    <message id="updater.status.available">
        <source>updater.status.available</source>
        <translation>新版本 %1 已推出。</translation>
    </message>
    <message id="updater.status.noFeed">
        <source>updater.status.noFeed</source>
        <translation>此版本未設定更新來源，Vontel 不會檢查更新。</translation>
    </message>
    <message id="updater.status.automaticOff">
        <source>updater.status.automaticOff</source>
        <translation>自動檢查更新已關閉。</translation>
    </message>
    <message id="updater.status.background">
        <source>updater.status.background</source>
        <translation>Vontel 會在背景自動檢查更新。</translation>
    </message>
    <message id="updater.status.checking">
        <source>updater.status.checking</source>
        <translation>正在檢查更新…</translation>
    </message>
    <message id="updater.status.failed">
        <source>updater.status.failed</source>
        <translation>檢查更新失敗：%1</translation>
    </message>
    <message id="updater.status.lastChecked">
        <source>updater.status.lastChecked</source>
        <translation>上次檢查：%1</translation>
    </message>
    <message id="updater.status.upToDate">
        <source>updater.status.upToDate</source>
        <translation>Vontel 已是最新版本。</translation>
    </message>
</context>
</TS>
