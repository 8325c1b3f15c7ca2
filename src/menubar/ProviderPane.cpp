/*
 * Lets the user pick a translation provider, type its key, model and address, test them and read
 * the answer beside the button. The application state is the store: load copies it into the
 * controls, provider and cluster picks are written to it at once, and the three text fields only
 * in validateAndSave. That method then starts the provider's asynchronous test, whose answer comes
 * back through finishValidation and setValidateResult with the key and the address masked. refresh
 * derives what depends on the chosen kind and the running test, so it has to follow a change to
 * either. m_loading marks the times when the code, not the user, fills the controls.
 */
#include "menubar/ProviderPane.h"

#include "core/Localization.h"
#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SystemFont.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "menubar/ThemeColor.h"
#include "platform/Appearance.h"
#include "platform/UrlOpener.h"
#include "providers/CustomService.h"
#include "providers/LLMProvider.h"
#include "state/AppState.h"
#include "widgets/theme/PhIcon.h"
#include "widgets/theme/Theme.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPropertyAnimation>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace vontel::menubar {

namespace {

using Kind = ProviderPane::Kind;
using Cluster = ProviderPane::Cluster;

constexpr int kHintSide = 24;
constexpr qreal kHintFontSize = 13;
constexpr int kControlSpacing = 6;
constexpr int kActionSpacing = 10;
constexpr int kActionMinimumHeight = 44;
constexpr qreal kStatusIconSize = 14;
constexpr qreal kStatusFontSize = 13;
constexpr int kFadeInMs = 250;
// Floor for the width that layoutStatusText wraps to, so a narrow row, or one not laid out yet
// with a negative remainder, still gives a usable line width.
constexpr int kStatusMinimumWidth = 80;
const QString kBaseURLPlaceholder = QStringLiteral("https://api.openai.com/v1");
// Serves only as placeholder text: an empty model field is tested with AppState::defaultModel, not
// with this name.
const QString kCustomModelPlaceholder = QStringLiteral("gpt-4o-mini");

// Puts the parts side by side in a new box, whose layout reparents them to it. The box itself has
// no parent yet, so the caller has to hand it to something that takes it.
QWidget* hstack(std::initializer_list<QWidget*> parts) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kControlSpacing);
    for (QWidget* part : parts) {
        // A null part is skipped, so a caller can pass an optional control without testing it
        // first.
        if (part)
            layout->addWidget(part, 0, Qt::AlignVCenter);
    }
    return box;
}

// The tooltip may be empty at first: the endpoint hint is made that way and gets its text in
// refresh, once the provider is known.
kit::SettingsSymbol* hint(const QString& tooltip) {
    auto* symbol = kit::makeInfoSymbol(tooltip, ProviderPane::kTooltipWidth, kHintFontSize, kit::VaskColor::sand11());
    symbol->setFixedSize(kHintSide, kHintSide);
    return symbol;
}

} // namespace

// Masks the key and the address in a text before it is shown. The text is taken by value and
// edited in place, the key first. A key or address below kMinimumSecretLength stays as it is,
// because replacing a very short string would also hit ordinary words and letters of the message.
QString ProviderPane::withoutSecrets(QString text, const QString& apiKey, const QString& baseURL) {
    // A key is hidden where it stands whole, not inside a longer word; the address wherever it is.
    const QString key = apiKey.trimmed();
    if (key.size() >= kMinimumSecretLength) {
        static const QString edge = QStringLiteral("[\\w-]");
        // The lookarounds refuse a match next to a word character or a hyphen: with the key
        // "abcd-1234", "key abcd-1234: denied" becomes "key …: denied", while "abcd-12345" is left
        // alone. The key is escaped so that a dot or plus in it is matched literally, and the
        // Unicode option makes \w cover letters outside ASCII.
        const QRegularExpression whole(QStringLiteral("(?<!") + edge + QStringLiteral(")") +
                                           QRegularExpression::escape(key) + QStringLiteral("(?!") + edge +
                                           QStringLiteral(")"),
                                       QRegularExpression::UseUnicodePropertiesOption);
        text.replace(whole, QStringLiteral("…"));
    }
    if (baseURL.size() >= kMinimumSecretLength)
        text.replace(baseURL, QStringLiteral("…"));
    return text;
}

// Breaks a message into the lines it fills at this width, by letting QTextLayout do the wrapping
// and reading the ranges back. Newlines in the message become spaces first, so the width alone
// decides where lines end.
QStringList ProviderPane::statusLines(const QString& text, const QFont& font, qreal width) {
    const QString paragraph = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed();
    QTextLayout layout(paragraph, font);
    QTextOption option;
    // Breaks between words where possible, and inside a word when it is wider than the line, as a
    // long address or identifier can be.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width comes before the range is read: it is what settles how many characters the
        // line takes, and so where the next createLine starts.
        line.setLineWidth(width);
        lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// No value means that the kind has no page to open; refresh hides the key page button on that
// answer.
std::optional<QUrl> ProviderPane::apiKeyPage(Kind kind) {
    switch (kind) {
    case Kind::gemini: return QUrl(QStringLiteral("https://aistudio.google.com/apikey"));
    case Kind::mimo: return QUrl(QStringLiteral("https://platform.xiaomimimo.com/"));
    case Kind::deepseek: return QUrl(QStringLiteral("https://platform.deepseek.com/api_keys"));
    case Kind::custom: return std::nullopt;
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return std::nullopt;
}

QString ProviderPane::providerLabel(Kind kind) {
    switch (kind) {
    // The three provider names are never translated.
    case Kind::gemini: return QStringLiteral("Google Gemini");
    case Kind::mimo: return QStringLiteral("Xiaomi MiMo");
    case Kind::deepseek: return QStringLiteral("DeepSeek");
    case Kind::custom: return L(QStringLiteral("provider.custom"));
    }
    return QString();
}

QString ProviderPane::clusterLabel(Cluster cluster) {
    switch (cluster) {
    case Cluster::cn: return L(QStringLiteral("cluster.cn"));
    case Cluster::sgp: return L(QStringLiteral("cluster.sg"));
    case Cluster::ams: return L(QStringLiteral("cluster.eu"));
    }
    return QString();
}

// Builds the controls first, then the rows that hold them, and calls load last, because load and
// the refresh it ends with touch nearly all of them. Until then the menus carry the members'
// initial values.
ProviderPane::ProviderPane(AppState& appState, QWidget* parent) : kit::SettingsPage(parent), m_appState(appState) {
    QList<QVariant> kinds;
    for (Kind kind : providers::kAllLLMProviderKinds)
        kinds << providers::rawValue(kind);
    // The menu carries raw strings as its values, and the function turns each into a label. A
    // string that names no kind is labelled as gemini here, but the selection handler below
    // ignores it, so it is never stored.
    m_providerMenu = new kit::SettingsMenuButton(providers::rawValue(m_providerKind), kinds, {}, [](const QVariant& v) {
        return providerLabel(providers::llmProviderKindFromRawValue(v.toString()).value_or(Kind::gemini));
    });
    connect(m_providerMenu, &kit::SettingsMenuButton::selectionChanged, this, [this](const QVariant& v) {
        if (const auto kind = providers::llmProviderKindFromRawValue(v.toString()))
            providerChanged(*kind);
    });

    QList<QVariant> clusters;
    for (Cluster cluster : providers::kAllMiMoClusters)
        clusters << providers::rawValue(cluster);
    m_clusterMenu = new kit::SettingsMenuButton(providers::rawValue(m_mimoCluster), clusters, {}, [](const QVariant& v) {
        return clusterLabel(providers::miMoClusterFromRawValue(v.toString()).value_or(Cluster::cn));
    });
    connect(m_clusterMenu, &kit::SettingsMenuButton::selectionChanged, this, [this](const QVariant& v) {
        if (const auto cluster = providers::miMoClusterFromRawValue(v.toString()))
            clusterChanged(*cluster);
    });

    m_endpointHint = hint(QString());
    m_endpointHint->setAccessibleName(L(QStringLiteral("settings.provider.endpoint")));

    m_baseURLField = new kit::SettingsTextField(kBaseURLPlaceholder);
    m_baseURLField->setFixedWidth(kFieldWidth);
    auto* baseURLHint = hint(L(QStringLiteral("settings.provider.baseURLHelp")).remove(QChar(u'`')));

    m_keyPageButton = new kit::SettingsIconButton(QStringLiteral("questionmark.circle"),
                                                  L(QStringLiteral("settings.provider.getKey")), 24, 6);
    connect(m_keyPageButton, &kit::SettingsIconButton::clicked, this, [this] {
        // Looked up at the click, not when the button is made, so the page is that of the provider
        // chosen by then.
        if (const auto page = apiKeyPage(m_providerKind))
            platform::UrlOpener::shared().open(*page);
    });
    m_apiKeyField = new kit::SettingsTextField(
        QString(), true,
        kit::SettingsRevealLabels{L(QStringLiteral("settings.provider.showKey")),
                                  L(QStringLiteral("settings.provider.hideKey"))});
    m_apiKeyField->setFixedWidth(kFieldWidth);
    // Each edit of the key runs refresh, since the button is enabled only while the field holds
    // text.
    connect(m_apiKeyField, &kit::SettingsTextField::textChanged, this, [this] { refresh(); });

    m_modelField = new kit::SettingsTextField(QString());
    m_modelField->setFixedWidth(kFieldWidth);

    // Submitting from a field goes straight to validateAndSave without passing the button, so the
    // checks for an empty key and a running test have to stand in that method too.
    for (kit::SettingsTextField* field : {m_baseURLField, m_apiKeyField, m_modelField})
        connect(field, &kit::SettingsTextField::submitted, this, &ProviderPane::validateAndSave);

    m_validateButton = new kit::SettingsButton(L(QStringLiteral("settings.provider.validateAndSave")), std::nullopt,
                                               kit::SettingsButtonProminence::primary, false);
    connect(m_validateButton, &kit::SettingsButton::clicked, this, &ProviderPane::validateAndSave);

    m_statusLine = new QWidget;
    auto* statusLayout = new QHBoxLayout(m_statusLine);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(kControlSpacing);
    m_statusText = new kit::KitLabel(QString(), kit::systemFont(kStatusFontSize), kit::VaskColor::sand11());
    // The text comes from the validation result, so it is shown as plain text: Qt would otherwise
    // be free to take tags in it as rich text.
    m_statusText->setTextFormat(Qt::PlainText);
    // layoutStatusText puts the line breaks in itself; a second wrapping by the label could split
    // its lines again.
    m_statusText->setWordWrap(false);
    statusLayout->addWidget(m_statusText, 0, Qt::AlignVCenter);
    m_statusLine->setVisible(false);

    // The flexible space, then the result line beside the button.
    m_actionRow = new QWidget;
    m_actionRow->setMinimumHeight(kActionMinimumHeight);
    // The filter catches the row's resizes, on which the result text is wrapped anew. Before there
    // is a result, layoutStatusText returns at once.
    m_actionRow->installEventFilter(this);
    auto* actionLayout = new QHBoxLayout(m_actionRow);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    actionLayout->setSpacing(kActionSpacing);
    actionLayout->addStretch(1);
    actionLayout->addWidget(m_statusLine, 0, Qt::AlignVCenter);
    actionLayout->addWidget(m_validateButton, 0, Qt::AlignVCenter);

    auto* group = new kit::SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    group->addEntry(new kit::SettingsRow(L(QStringLiteral("settings.provider.provider")),
                                         kit::SettingsRowIcon::symbol(QStringLiteral("sparkles")), std::nullopt,
                                         std::nullopt, false, hstack({m_endpointHint, m_providerMenu})));
    m_clusterRow = new kit::SettingsRow(L(QStringLiteral("settings.provider.cluster")), std::nullopt, std::nullopt,
                                        std::nullopt, true, m_clusterMenu);
    group->addEntry(m_clusterRow);
    m_baseURLRow = new kit::SettingsRow(L(QStringLiteral("settings.provider.baseURL")), std::nullopt, std::nullopt,
                                        std::nullopt, true, hstack({baseURLHint, m_baseURLField}));
    group->addEntry(m_baseURLRow);
    group->addEntry(new kit::SettingsRow(L(QStringLiteral("settings.provider.apiKey")),
                                         kit::SettingsRowIcon::symbol(QStringLiteral("key")), std::nullopt,
                                         std::nullopt, false, hstack({m_keyPageButton, m_apiKeyField})));
    group->addEntry(new kit::SettingsRow(L(QStringLiteral("settings.provider.model")),
                                         kit::SettingsRowIcon::symbol(QStringLiteral("cpu")), std::nullopt,
                                         std::nullopt, false, m_modelField));
    group->addEntry(m_actionRow);
    addGroup(group);

    load();
}

ProviderPane::~ProviderPane() = default;

// Reads the state again on every show event, so changes made elsewhere appear. Text typed into the
// fields but not submitted is replaced by the stored values.
void ProviderPane::showEvent(QShowEvent* event) {
    kit::SettingsPage::showEvent(event);
    load();
}

void ProviderPane::load() {
    // Loading shows what is stored; it writes nothing back.
    m_loading = true;
    m_providerKind = m_appState.providerKind();
    m_mimoCluster = m_appState.mimoCluster();
    m_providerMenu->setSelection(providers::rawValue(m_providerKind));
    m_clusterMenu->setSelection(providers::rawValue(m_mimoCluster));
    m_baseURLField->setText(m_appState.customBaseURL());
    m_apiKeyField->setText(m_appState.apiKey());
    m_modelField->setText(m_appState.model());
    m_loading = false;
    refresh();
}

// Takes a pick from the menu. The new kind is stored before the fields are read back, so they show
// what the state gives for that kind; text typed for the previous one and not submitted is
// dropped. The old result is cleared, since it spoke of another provider.
void ProviderPane::providerChanged(Kind kind) {
    if (m_loading || kind == m_providerKind)
        return;
    m_providerKind = kind;
    m_appState.setProviderKind(kind);
    m_loading = true;
    m_apiKeyField->setText(m_appState.apiKey());
    m_modelField->setText(m_appState.model());
    m_baseURLField->setText(m_appState.customBaseURL());
    m_loading = false;
    setValidateResult(std::nullopt);
    refresh();
}

// Stores the pick and clears the result of the earlier cluster; refresh then reads the endpoint
// again for the hint.
void ProviderPane::clusterChanged(Cluster cluster) {
    if (m_loading || cluster == m_mimoCluster)
        return;
    m_mimoCluster = cluster;
    m_appState.setMimoCluster(cluster);
    setValidateResult(std::nullopt);
    refresh();
}

// Stores the fields, then tests them with the active provider. Does nothing with an empty key or
// while a test runs, so only one test is under way at a time.
void ProviderPane::validateAndSave() {
    const QString key = m_apiKeyField->text();
    if (key.isEmpty() || m_isValidating)
        return;
    const QString model = m_modelField->text();
    // Stored before the test starts, not after it succeeds: a key that the provider rejects
    // remains in the state.
    m_appState.setApiKey(key);
    m_appState.setModel(model);
    m_appState.setCustomBaseURL(m_baseURLField->text());
    // Read back from the state rather than from the field, so the field, the test and the masking
    // below all start from the address as stored.
    const QString baseURL = m_appState.customBaseURL();
    m_loading = true;
    m_baseURLField->setText(baseURL);
    m_loading = false;

    // Set before refresh, which reads it to give the button its busy look and title.
    m_isValidating = true;
    setValidateResult(std::nullopt);
    refresh();

    // The stored kind and the view's choice agree: every pick is stored at once.
    const Kind kind = m_providerKind;
    providers::CallSettings settings;
    settings.mimoCluster = m_mimoCluster;
    settings.customBaseURL = providers::CustomService::normalize(baseURL);
    // An empty model is tested under the provider's default name, while the state keeps the empty
    // string.
    const QString testedModel = model.isEmpty() ? AppState::defaultModel(kind) : model;
    // The pane can be destroyed before the answer arrives; the guarded pointer is then null and
    // the answer is dropped. The key and the address are captured by value, so the masking uses
    // the strings that were tested even if the fields have been edited since.
    const QPointer<ProviderPane> self(this);
    m_validation = m_appState.activeProvider().validate(
        key, testedModel, settings, [self, key, baseURL](providers::LLMResult<QString> result) {
            if (!self)
                return;
            if (result)
                self->finishValidation({true, withoutSecrets(result.value(), key, baseURL)});
            else
                self->finishValidation({false, withoutSecrets(result.error().localizedDescription(), key, baseURL)});
        });
}

// Shows the answer and ends the busy state that validateAndSave began. The final refresh also
// wraps the text again, because the button's title changes back and its width counts in the room
// left for the line.
void ProviderPane::finishValidation(const ValidateResult& result) {
    m_validation = {};
    setValidateResult(result);
    // A widget counts as visible only when its ancestors are too, so an answer that arrives while
    // the pane is hidden appears without a fade.
    if (m_statusLine->isVisible() && !platform::AppearanceValue::reduceMotion()) {
        // The line fades in; clearing it is immediate.
        auto* effect = new QGraphicsOpacityEffect(m_statusLine);
        m_statusLine->setGraphicsEffect(effect);
        // The animation is a child of the effect, so removing the effect from the line, as
        // setValidateResult does, ends a fade still in progress.
        auto* fade = new QPropertyAnimation(effect, "opacity", effect);
        fade->setDuration(kFadeInMs);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        connect(fade, &QPropertyAnimation::finished, m_statusLine, [line = m_statusLine] {
            line->setGraphicsEffect(nullptr);
        });
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    m_isValidating = false;
    refresh();
}

// Shows a result, or hides the line when there is none. Hiding leaves the old icon and text in
// place; the next result replaces them before the line is shown again.
void ProviderPane::setValidateResult(const std::optional<ValidateResult>& result) {
    m_validateResult = result;
    m_statusLine->setGraphicsEffect(nullptr);
    if (!result) {
        m_statusLine->setVisible(false);
        return;
    }
    // A new icon is made for each result; deleting the old one also takes it out of the layout, so
    // index 0 is again the place before the text.
    delete m_statusIcon;
    auto* icon = new widgets::PhIcon(result->success ? QStringLiteral("check-circle-fill")
                                                     : QStringLiteral("x-circle-fill"),
                                     kStatusIconSize);
    icon->setForeground(result->success ? widgets::Theme::Green::solid() : widgets::Theme::Red::solid());
    m_statusIcon = icon;
    static_cast<QHBoxLayout*>(m_statusLine->layout())->insertWidget(0, icon, 0, Qt::AlignVCenter);
    m_statusText->setColor(adaptive(result->success ? widgets::Theme::Green::textLow() : widgets::Theme::Red::textLow()));
    // The tooltip holds the message as it came, without the line breaks that layoutStatusText
    // adds.
    kit::vaskTooltip(m_statusLine, result->text, kStatusTooltipWidth);
    m_statusLine->setVisible(true);
    layoutStatusText();
}

// Wraps the current result to the room beside the button and fixes the label to the widest line.
// It runs on a new result, on a resize of the row and at each refresh, and starts from the
// unwrapped message each time, so earlier breaks do not pile up.
void ProviderPane::layoutStatusText() {
    if (!m_validateResult)
        return;
    // The line gets what the row leaves beside the button.
    const int available = m_actionRow->width() - m_validateButton->sizeHint().width() - kActionSpacing -
                          int(std::ceil(kStatusIconSize)) - kControlSpacing;
    const QFont font = m_statusText->font();
    // With a row of 400 and a button of 120, the text gets 400 - 120 - 10 - 14 - 6 = 250. With a
    // row of 200 only 50 would be left, so it wraps at 80 instead.
    const QStringList lines = statusLines(m_validateResult->text, font, std::max(available, kStatusMinimumWidth));
    qreal widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
    m_statusText->setText(lines.join(QLatin1Char('\n')));
    // Rounded up with a pixel to spare, so that fractional text widths are not cut: a widest line
    // of 103.2 gives 105.
    m_statusText->setFixedWidth(int(std::ceil(widest)) + 1);
    // The line takes its new size now, before a fade-in captures it.
    m_statusLine->layout()->activate();
    m_actionRow->layout()->activate();
}

bool ProviderPane::eventFilter(QObject* watched, QEvent* event) {
    // Only looks at the resize; the event still goes on to the base class and the row.
    if (watched == m_actionRow && event->type() == QEvent::Resize)
        layoutStatusText();
    return kit::SettingsPage::eventFilter(watched, event);
}

// Sets everything that follows from the kind, the key field and the running test, and writes
// nothing to the state. The cluster row shows for mimo alone; the custom kind gets the address row
// in place of the endpoint hint.
void ProviderPane::refresh() {
    const bool custom = m_providerKind == Kind::custom;
    m_clusterRow->setVisible(m_providerKind == Kind::mimo);
    m_baseURLRow->setVisible(custom);
    m_endpointHint->setVisible(!custom);
    m_keyPageButton->setVisible(apiKeyPage(m_providerKind).has_value());

    // Comes from the state, not from the address field, so an address still being typed has no
    // effect here.
    const QString base = m_appState.currentBaseURL();
    kit::vaskTooltip(m_endpointHint, L(QStringLiteral("settings.provider.endpoint")) + QStringLiteral(": ") + base,
                     kTooltipWidth);
    m_endpointHint->setAccessibleDescription(base);

    const QString defaultModel = AppState::defaultModel(m_providerKind);
    m_modelField->lineEdit()->setPlaceholderText(custom ? kCustomModelPlaceholder : defaultModel);
    kit::vaskTooltip(m_modelField,
                     custom ? L(QStringLiteral("settings.provider.modelRequired"))
                            : L(QStringLiteral("settings.provider.modelDefault"), defaultModel),
                     kTooltipWidth);

    m_validateButton->setTitle(m_isValidating ? L(QStringLiteral("settings.provider.validating"))
                                              : L(QStringLiteral("settings.provider.validateAndSave")));
    m_validateButton->setBusy(m_isValidating);
    // A running test does not disable the button; validateAndSave itself turns away a second
    // click.
    m_validateButton->setEnabled(!m_apiKeyField->text().isEmpty());
    layoutStatusText();
}

} // namespace vontel::menubar
