<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name></name>
    <message id="about.changelog">
        <source>about.changelog</source>
        <translation>更新日志</translation>
    </message>
    <message id="about.checking">
        <source>about.checking</source>
        <translation>正在检查…</translation>
    </message>
    <message id="about.follow">
        <source>about.follow</source>
        <translation>关注开发者</translation>
    </message>
    <message id="about.homepage">
        <source>about.homepage</source>
        <translation>官方网站</translation>
    </message>
    <message id="about.more">
        <source>about.more</source>
        <translation>开发者的其他作品</translation>
    </message>
    <message id="about.versionLabel">
        <source>about.versionLabel</source>
        <translation>版本</translation>
    </message>
    <message id="cluster.cn">
        <source>cluster.cn</source>
        <translation>中国大陆</translation>
    </message>
    <message id="cluster.eu">
        <source>cluster.eu</source>
        <translation>欧洲（阿姆斯特丹）</translation>
    </message>
    <message id="cluster.sg">
        <source>cluster.sg</source>
        <translation>新加坡</translation>
    </message>
    <message id="error.apiError">
        <source>error.apiError</source>
        <translation>AI 服务返回错误：%1</translation>
    </message>
    <message id="error.baseURLEmpty">
        <source>error.baseURLEmpty</source>
        <translation>自定义接口缺少 API 地址，请在设置中填写。</translation>
    </message>
    <message id="error.invalidAPIKey">
        <source>error.invalidAPIKey</source>
        <translation>API 密钥包含换行符或其他无法发送的字符，请在设置中重新填写。</translation>
    </message>
    <message id="error.invalidBaseURL">
        <source>error.invalidBaseURL</source>
        <translation>API 地址无效：%1</translation>
    </message>
    <message id="error.invalidResponse">
        <source>error.invalidResponse</source>
        <translation>无法读取 AI 服务的回复，请重试。</translation>
    </message>
    <message id="error.modelEmpty">
        <source>error.modelEmpty</source>
        <translation>自定义接口缺少模型名称，请在设置中填写。</translation>
    </message>
    <message id="error.network.cancelled">
        <source>error.network.cancelled</source>
        <translation>请求已取消。</translation>
    </message>
    <message id="error.network.connectionClosed">
        <source>error.network.connectionClosed</source>
        <translation>服务器关闭了连接。</translation>
    </message>
    <message id="error.network.connectionLost">
        <source>error.network.connectionLost</source>
        <translation>网络连接已中断。</translation>
    </message>
    <message id="error.network.connectionRefused">
        <source>error.network.connectionRefused</source>
        <translation>连接被拒绝。</translation>
    </message>
    <message id="error.network.hostNotFound">
        <source>error.network.hostNotFound</source>
        <translation>找不到服务器。</translation>
    </message>
    <message id="error.network.other">
        <source>error.network.other</source>
        <translation>请求失败（代码 %1）。</translation>
    </message>
    <message id="error.network.protocol">
        <source>error.network.protocol</source>
        <translation>无法读取服务器的回复。</translation>
    </message>
    <message id="error.network.proxy">
        <source>error.network.proxy</source>
        <translation>无法使用代理服务器。</translation>
    </message>
    <message id="error.network.redirect">
        <source>error.network.redirect</source>
        <translation>服务器重定向次数过多或不安全。</translation>
    </message>
    <message id="error.network.secureConnection">
        <source>error.network.secureConnection</source>
        <translation>无法建立安全连接。</translation>
    </message>
    <message id="error.network.timedOut">
        <source>error.network.timedOut</source>
        <translation>请求超时。</translation>
    </message>
    <message id="error.network.unavailable">
        <source>error.network.unavailable</source>
        <translation>网络不可用。</translation>
    </message>
    <message id="error.networkError">
        <source>error.networkError</source>
        <translation>网络错误：%1</translation>
    </message>
    <message id="error.noAPIKey">
        <source>error.noAPIKey</source>
        <translation>尚未填写 API 密钥，请在设置中添加。</translation>
    </message>
    <message id="error.noProvider">
        <source>error.noProvider</source>
        <translation>尚未配置 AI 服务，请在设置中填写 API 密钥和模型。</translation>
    </message>
    <message id="error.timedOut">
        <source>error.timedOut</source>
        <translation>请求超时，请重试。</translation>
    </message>
    <message id="menu.checkSelected">
        <source>menu.checkSelected</source>
        <translation>检查选中文本</translation>
    </message>
    <message id="menu.clearHistory">
        <source>menu.clearHistory</source>
        <translation>清除历史记录</translation>
    </message>
    <message id="menu.grammarCheck">
        <source>menu.grammarCheck</source>
        <translation>语法检查</translation>
    </message>
    <message id="menu.noRecent">
        <source>menu.noRecent</source>
        <translation>暂无最近记录</translation>
    </message>
    <message id="menu.openRecent">
        <source>menu.openRecent</source>
        <translation>最近记录</translation>
    </message>
    <message id="menu.quickTranslate">
        <source>menu.quickTranslate</source>
        <translation>快速翻译</translation>
    </message>
    <message id="menu.quit">
        <source>menu.quit</source>
        <translation>退出 Vontel</translation>
    </message>
    <message id="menu.settings">
        <source>menu.settings</source>
        <translation>设置…</translation>
    </message>
    <message id="menu.translateClipboard">
        <source>menu.translateClipboard</source>
        <translation>翻译剪贴板</translation>
    </message>
    <message id="menu.translateSelection">
        <source>menu.translateSelection</source>
        <translation>翻译选中文本</translation>
    </message>
    <message id="pageTranslation.error.injectionFailed">
        <source>pageTranslation.error.injectionFailed</source>
        <translation>无法写入译文：%1</translation>
    </message>
    <message id="pageTranslation.error.lengthMismatch">
        <source>pageTranslation.error.lengthMismatch</source>
        <translation>译文数量不符（%1 对 %2）。</translation>
    </message>
    <message id="pageTranslation.error.noText">
        <source>pageTranslation.error.noText</source>
        <translation>没有找到可翻译的文字。</translation>
    </message>
    <message id="pageTranslation.error.pageNotLoaded">
        <source>pageTranslation.error.pageNotLoaded</source>
        <translation>页面无法载入</translation>
    </message>
    <message id="pageTranslation.error.readFailed">
        <source>pageTranslation.error.readFailed</source>
        <translation>无法读取内容：%1</translation>
    </message>
    <message id="pageTranslation.error.renderFailed">
        <source>pageTranslation.error.renderFailed</source>
        <translation>无法显示内容：%1</translation>
    </message>
    <message id="pageTranslation.error.scriptDidNotRun">
        <source>pageTranslation.error.scriptDidNotRun</source>
        <translation>页面没有运行脚本</translation>
    </message>
    <message id="pageTranslation.title">
        <source>pageTranslation.title</source>
        <translation>翻译网页</translation>
    </message>
    <message id="pageTranslation.translated">
        <source>pageTranslation.translated</source>
        <translation>已翻译</translation>
    </message>
    <message id="pageTranslation.translating">
        <source>pageTranslation.translating</source>
        <translation>正在翻译…</translation>
    </message>
    <message id="popup.actionGrammar">
        <source>popup.actionGrammar</source>
        <translation>检查</translation>
    </message>
    <message id="popup.actionTranslate">
        <source>popup.actionTranslate</source>
        <translation>翻译</translation>
    </message>
    <message id="popup.aiService">
        <source>popup.aiService</source>
        <translation>AI 服务</translation>
    </message>
    <message id="popup.answerControls">
        <source>popup.answerControls</source>
        <translation>按 Enter 键进入其中的表格和代码，按 Esc 键返回。</translation>
    </message>
    <message id="popup.chipDescription">
        <source>popup.chipDescription</source>
        <translation>已将“%1”改为“%2”。%3</translation>
    </message>
    <message id="popup.clipboardUnreadable">
        <source>popup.clipboardUnreadable</source>
        <translation>无法读取剪贴板：持有剪贴板内容的应用程序没有交出其中的文本。</translation>
    </message>
    <message id="popup.configureService">
        <source>popup.configureService</source>
        <translation>配置 AI 服务</translation>
    </message>
    <message id="popup.copied">
        <source>popup.copied</source>
        <translation>已复制</translation>
    </message>
    <message id="popup.copyCorrectedText">
        <source>popup.copyCorrectedText</source>
        <translation>复制修改后的文本</translation>
    </message>
    <message id="popup.copyTranslation">
        <source>popup.copyTranslation</source>
        <translation>复制译文</translation>
    </message>
    <message id="popup.corrected">
        <source>popup.corrected</source>
        <translation>修改后</translation>
    </message>
    <message id="popup.followUpGrammar">
        <source>popup.followUpGrammar</source>
        <translation>补充背景或提出修改要求…</translation>
    </message>
    <message id="popup.followUpTranslation">
        <source>popup.followUpTranslation</source>
        <translation>提出修改要求，例如“更正式一些”…</translation>
    </message>
    <message id="popup.goodToKnow">
        <source>popup.goodToKnow</source>
        <translation>小贴士</translation>
    </message>
    <message id="popup.grammarResult">
        <source>popup.grammarResult</source>
        <translation>语法检查结果</translation>
    </message>
    <message id="popup.looksGreat">
        <source>popup.looksGreat</source>
        <translation>写得很好！</translation>
    </message>
    <message id="popup.narrowLayout">
        <source>popup.narrowLayout</source>
        <translation>窄版布局</translation>
    </message>
    <message id="popup.noIssues">
        <source>popup.noIssues</source>
        <translation>没有发现语法问题。</translation>
    </message>
    <message id="popup.notReplacedCaptureRunning">
        <source>popup.notReplacedCaptureRunning</source>
        <translation>未替换：当时仍在获取另一处选中的文本。%1</translation>
    </message>
    <message id="popup.notReplacedClipboardKept">
        <source>popup.notReplacedClipboardKept</source>
        <translation>未替换：被要求复制所选文本的应用程序占用了剪贴板。%1</translation>
    </message>
    <message id="popup.notReplacedClipboardTaken">
        <source>popup.notReplacedClipboardTaken</source>
        <translation>未替换：其他应用程序在此期间设置了剪贴板，剪贴板保持不变。%1</translation>
    </message>
    <message id="popup.nothingSelectedNow">
        <source>popup.nothingSelectedNow</source>
        <translation>未读取任何内容：此窗口不显示其中选中的内容，且自上次点击或按键以来未在其中选中任何内容。请重新选中文本，然后按快捷键。</translation>
    </message>
    <message id="popup.nothingFromPasswordField">
        <source>popup.nothingFromPasswordField</source>
        <translation>不会从密码框中读取任何内容。</translation>
    </message>
    <message id="popup.replaceUnconfirmed">
        <source>popup.replaceUnconfirmed</source>
        <translation>替换未确认：读取到的终端文本中没有显示粘贴的内容。再次粘贴前请先查看终端。%1</translation>
    </message>
    <message id="popup.notReplacedPasswordField">
        <source>popup.notReplacedPasswordField</source>
        <translation>未替换：焦点在密码框中。%1</translation>
    </message>
    <message id="popup.notReplacedKeysPressed">
        <source>popup.notReplacedKeysPressed</source>
        <translation>未替换：粘贴前有按键被按下。%1</translation>
    </message>
    <message id="popup.notReplacedNoTextOnClipboard">
        <source>popup.notReplacedNoTextOnClipboard</source>
        <translation>未替换：剪贴板中没有可粘贴的文本。%1</translation>
    </message>
    <message id="popup.notReplacedNoTextField">
        <source>popup.notReplacedNoTextField</source>
        <translation>未替换：焦点不在文本框中。%1</translation>
    </message>
    <message id="popup.notReplacedSelectionChanged">
        <source>popup.notReplacedSelectionChanged</source>
        <translation>未替换：原文本已不再处于选中状态。%1</translation>
    </message>
    <message id="popup.notReplacedTerminal">
        <source>popup.notReplacedTerminal</source>
        <translation>未替换：终端会把其中的换行符或控制字符当作命令执行，或不显示其中的部分字符。%1</translation>
    </message>
    <message id="popup.notReplacedTerminalSelection">
        <source>popup.notReplacedTerminalSelection</source>
        <translation>未替换：终端保留了它自己的选中内容，粘贴只会输入那段内容。%1</translation>
    </message>
    <message id="popup.notReplacedWindowGone">
        <source>popup.notReplacedWindowGone</source>
        <translation>未替换：无法回到原窗口。%1</translation>
    </message>
    <message id="popup.openSettings">
        <source>popup.openSettings</source>
        <translation>打开设置</translation>
    </message>
    <message id="popup.pin">
        <source>popup.pin</source>
        <translation>固定面板</translation>
    </message>
    <message id="popup.replace">
        <source>popup.replace</source>
        <translation>替换</translation>
    </message>
    <message id="popup.replacedInfix">
        <source>popup.replacedInfix</source>
        <translation>改为</translation>
    </message>
    <message id="popup.replacedPrefix">
        <source>popup.replacedPrefix</source>
        <translation>将</translation>
    </message>
    <message id="popup.replacedWith">
        <source>popup.replacedWith</source>
        <translation>已将“%1”改为“%2”</translation>
    </message>
    <message id="popup.resultNotOnClipboard">
        <source>popup.resultNotOnClipboard</source>
        <translation>结果不在剪贴板中。</translation>
    </message>
    <message id="popup.resultOnClipboard">
        <source>popup.resultOnClipboard</source>
        <translation>结果已在剪贴板中。</translation>
    </message>
    <message id="popup.retry">
        <source>popup.retry</source>
        <translation>重试</translation>
    </message>
    <message id="popup.textToProcess">
        <source>popup.textToProcess</source>
        <translation>待处理的文本</translation>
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
        <translation>正在翻译…</translation>
    </message>
    <message id="popup.translation">
        <source>popup.translation</source>
        <translation>译文</translation>
    </message>
    <message id="popup.unpin">
        <source>popup.unpin</source>
        <translation>取消固定</translation>
    </message>
    <message id="popup.wideLayout">
        <source>popup.wideLayout</source>
        <translation>宽版布局</translation>
    </message>
    <message id="provider.connected">
        <source>provider.connected</source>
        <translation>连接成功 · 模型 %1</translation>
    </message>
    <message id="provider.custom">
        <source>provider.custom</source>
        <translation>自定义（兼容 OpenAI）</translation>
    </message>
    <message id="settings.general.installUpdate">
        <source>settings.general.installUpdate</source>
        <translation>安装更新</translation>
    </message>
    <message id="settings.general.language">
        <source>settings.general.language</source>
        <translation>语言</translation>
    </message>
    <message id="settings.general.scene">
        <source>settings.general.scene</source>
        <translation>写作场景</translation>
    </message>
    <message id="settings.language.system">
        <source>settings.language.system</source>
        <translation>跟随系统</translation>
    </message>
    <message id="settings.moreInfo">
        <source>settings.moreInfo</source>
        <translation>更多信息</translation>
    </message>
    <message id="settings.permissions.grant">
        <source>settings.permissions.grant</source>
        <translation>授予权限</translation>
    </message>
    <message id="settings.permissions.granted">
        <source>settings.permissions.granted</source>
        <translation>已获得辅助功能权限</translation>
    </message>
    <message id="settings.permissions.help">
        <source>settings.permissions.help</source>
        <translation>Vontel 通过桌面的辅助功能接口读取你选中的文本。未开启时，Vontel 会改为复制选中的内容。</translation>
    </message>
    <message id="settings.permissions.required">
        <source>settings.permissions.required</source>
        <translation>需要辅助功能权限</translation>
    </message>
    <message id="settings.provider.apiKey">
        <source>settings.provider.apiKey</source>
        <translation>API 密钥</translation>
    </message>
    <message id="settings.provider.baseURL">
        <source>settings.provider.baseURL</source>
        <translation>API 地址</translation>
    </message>
    <message id="settings.provider.baseURLHelp">
        <source>settings.provider.baseURLHelp</source>
        <translation>兼容 OpenAI 的接口的基础地址，通常以 `/v1` 结尾。Vontel 会自动加上 `/chat/completions`。</translation>
    </message>
    <message id="settings.provider.cluster">
        <source>settings.provider.cluster</source>
        <translation>区域</translation>
    </message>
    <message id="settings.provider.endpoint">
        <source>settings.provider.endpoint</source>
        <translation>请求地址</translation>
    </message>
    <message id="settings.provider.getKey">
        <source>settings.provider.getKey</source>
        <translation>获取 API 密钥</translation>
    </message>
    <message id="settings.provider.hideKey">
        <source>settings.provider.hideKey</source>
        <translation>隐藏密钥</translation>
    </message>
    <message id="settings.provider.model">
        <source>settings.provider.model</source>
        <translation>模型</translation>
    </message>
    <message id="settings.provider.modelDefault">
        <source>settings.provider.modelDefault</source>
        <translation>留空则使用默认模型 %1</translation>
    </message>
    <message id="settings.provider.modelRequired">
        <source>settings.provider.modelRequired</source>
        <translation>自定义接口必须填写模型名称。</translation>
    </message>
    <message id="settings.provider.provider">
        <source>settings.provider.provider</source>
        <translation>服务商</translation>
    </message>
    <message id="settings.provider.showKey">
        <source>settings.provider.showKey</source>
        <translation>显示密钥</translation>
    </message>
    <message id="settings.provider.validateAndSave">
        <source>settings.provider.validateAndSave</source>
        <translation>验证并保存</translation>
    </message>
    <message id="settings.provider.validating">
        <source>settings.provider.validating</source>
        <translation>正在验证…</translation>
    </message>
    <message id="settings.scene.casual">
        <source>settings.scene.casual</source>
        <translation>轻松</translation>
    </message>
    <message id="settings.scene.casual.note">
        <source>settings.scene.casual.note</source>
        <translation>X 上的帖子和回复</translation>
    </message>
    <message id="settings.scene.formal">
        <source>settings.scene.formal</source>
        <translation>正式</translation>
    </message>
    <message id="settings.scene.formal.note">
        <source>settings.scene.formal.note</source>
        <translation>工作邮件、文档和公告</translation>
    </message>
    <message id="settings.scene.neutral">
        <source>settings.scene.neutral</source>
        <translation>通用</translation>
    </message>
    <message id="settings.tab.about">
        <source>settings.tab.about</source>
        <translation>关于</translation>
    </message>
    <message id="settings.tab.general">
        <source>settings.tab.general</source>
        <translation>通用</translation>
    </message>
    <message id="settings.tab.provider">
        <source>settings.tab.provider</source>
        <translation>AI 服务</translation>
    </message>
    <message id="settings.tab.shortcuts">
        <source>settings.tab.shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message id="shortcut.clear">
        <source>shortcut.clear</source>
        <translation>清除快捷键</translation>
    </message>
    <message id="shortcut.clearFor">
        <source>shortcut.clearFor</source>
        <translation>清除“%1”的快捷键</translation>
    </message>
    <message id="shortcut.inUse">
        <source>shortcut.inUse</source>
        <translation>%1 已是“%2”的快捷键。</translation>
    </message>
    <message id="shortcut.plateName">
        <source>shortcut.plateName</source>
        <translation>%1：%2</translation>
    </message>
    <message id="shortcut.pressKeys">
        <source>shortcut.pressKeys</source>
        <translation>请按下按键…</translation>
    </message>
    <message id="shortcut.record">
        <source>shortcut.record</source>
        <translation>录制快捷键</translation>
    </message>
    <message id="shortcut.reserved.closeWindow">
        <source>shortcut.reserved.closeWindow</source>
        <translation>关闭窗口</translation>
    </message>
    <message id="shortcut.reserved.copy">
        <source>shortcut.reserved.copy</source>
        <translation>拷贝</translation>
    </message>
    <message id="shortcut.reserved.cut">
        <source>shortcut.reserved.cut</source>
        <translation>剪切</translation>
    </message>
    <message id="shortcut.reserved.paste">
        <source>shortcut.reserved.paste</source>
        <translation>粘贴</translation>
    </message>
    <message id="shortcut.reserved.selectAll">
        <source>shortcut.reserved.selectAll</source>
        <translation>全选</translation>
    </message>
    <message id="shortcut.reserved.undo">
        <source>shortcut.reserved.undo</source>
        <translation>撤销</translation>
    </message>
    <message id="shortcut.resetFor">
        <source>shortcut.resetFor</source>
        <translation>将“%1”恢复默认</translation>
    </message>
    <message id="shortcut.taken">
        <source>shortcut.taken</source>
        <translation>其他应用已占用此快捷键，Vontel 收不到它。</translation>
    </message>
    <message id="shortcut.reset">
        <source>shortcut.reset</source>
        <translation>恢复默认</translation>
    </message>
    <message id="tool.grammar">
        <source>tool.grammar</source>
        <translation>语法检查</translation>
    </message>
    <message id="tool.translation">
        <source>tool.translation</source>
        <translation>翻译</translation>
    </message>
    <message id="updater.error.httpStatus">
        <source>updater.error.httpStatus</source>
        <translation>更新服务器返回了 HTTP 状态 %1。</translation>
    </message>
    <message id="updater.error.insecureFeed">
        <source>updater.error.insecureFeed</source>
        <translation>更新源地址不是安全的 (https) 地址。</translation>
    </message>
    <message id="updater.error.invalidFeed">
        <source>updater.error.invalidFeed</source>
        <translation>无法读取更新信息。</translation>
    </message>
    <message id="updater.error.noFeed">
        <source>updater.error.noFeed</source>
        <translation>此版本未配置更新源。</translation>
    </message>
    <message id="updater.error.timedOut">
        <source>updater.error.timedOut</source>
        <translation>更新服务器未及时响应。</translation>
    </message>
    <message id="updater.error.tooLarge">
        <source>updater.error.tooLarge</source>
        <translation>更新信息过大。</translation>
    </message>
    <message id="updater.menu.check">
        <source>updater.menu.check</source>
        <translation>检查更新</translation>
    </message>
    <message id="updater.menu.checking">
        <source>updater.menu.checking</source>
        <translation>正在检查更新…</translation>
    </message>
    <message id="updater.menu.updateTo">
        <source>updater.menu.updateTo</source>
        <translation>更新到版本 %1…</translation>
    </message>
    <message id="updater.status.available">
        <source>updater.status.available</source>
        <translation>新版本 %1 已推出。</translation>
    </message>
    <message id="updater.status.noFeed">
        <source>updater.status.noFeed</source>
        <translation>此版本未配置更新源，Vontel 不会检查更新。</translation>
    </message>
    <message id="updater.status.automaticOff">
        <source>updater.status.automaticOff</source>
        <translation>自动检查更新已关闭。</translation>
    </message>
    <message id="updater.status.background">
        <source>updater.status.background</source>
        <translation>Vontel 会在后台自动检查更新。</translation>
    </message>
    <message id="updater.status.checking">
        <source>updater.status.checking</source>
        <translation>正在检查更新…</translation>
    </message>
    <message id="updater.status.failed">
        <source>updater.status.failed</source>
        <translation>检查更新失败：%1</translation>
    </message>
    <message id="updater.status.lastChecked">
        <source>updater.status.lastChecked</source>
        <translation>上次检查：%1</translation>
    </message>
    <message id="updater.status.upToDate">
        <source>updater.status.upToDate</source>
        <translation>Vontel 已是最新版本。</translation>
    </message>
</context>
</TS>
