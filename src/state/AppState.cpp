/*
 * Implements the construction of the central state, its change announcements, its stored settings
 * and the sizes derived from the screen. Run-time values are kept in members and go through
 * publish(), which stays silent when nothing changed. Most settings have no member: each getter
 * opens the store and reads it, and each setter writes first and then calls
 * announceSettingsChange(). Provider calls combine these settings with the stored key at the
 * moment of the call. Outside facilities come from Services, whose gaps the constructor or the
 * using method fills with a fallback.
 */
#include "state/AppState.h"

#include "capture/AccessibilityReaderClient.h"
#include "core/UserDefaults.h"
#include "platform/ScreenInfo.h"
#include "providers/APIKeyStore.h"
#include "providers/CustomService.h"
#include "providers/DeepSeekService.h"
#include "providers/GeminiService.h"
#include "providers/MiMoService.h"
#include "providers/SharedProvider.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace vontel {

using providers::LLMProviderKind;

namespace {

constexpr double kTranslationContentHeightShare = 0.8;
// Height changes this small are noise from the layout, not a new height.
constexpr double kHeightTolerance = 0.5;

const QString kModelKeySuffix = QStringLiteral("_model");

} // namespace

// The order matters: the defaults for the services come first, because reading the flags and the
// content height already needs openSettings. The loaded values are assigned directly to the
// members, so construction emits no change signals for them.
AppState::AppState(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    if (!m_services.openSettings)
        m_services.openSettings = &UserDefaults::open;
    if (!m_services.provider)
        m_services.provider = [](Kind kind) -> providers::LLMProvider& { return providers::sharedProvider(kind); };
    if (!m_services.schedule) {
        m_services.schedule = [this](std::chrono::milliseconds delay, std::function<void()> fn) {
            // With the state as the timer's context object, a callback still waiting when the
            // state is destroyed is dropped instead of running against a dead object.
            QTimer::singleShot(delay, this, std::move(fn));
        };
    }
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTime(); };

    {
        const auto stored = settings();
        m_isPinned = stored->value(QLatin1String(kPinnedKey), false).toBool();
        m_isWideLayout = stored->value(QLatin1String(kWideKey), false).toBool();
    }
    m_translationContentHeight = loadTranslationContentHeight();

    registerShortcuts();

    if (AccessibilityReaderClient* accessibility = m_services.accessibility) {
        accessibility->readTrust(this, [accessibility](bool trusted) {
            if (!trusted)
                accessibility->requestTrust();
        });
    }
}

// Runs while all members still exist. Waiting blocks the calling thread until the worker is done;
// without a read-ahead the future is empty and the wait returns at once.
AppState::~AppState() {
    m_grammarTask.cancel();
    // The read-ahead uses the key store, which need not outlive the state.
    m_keyReadAhead.waitForFinished();
}

std::unique_ptr<QSettings> AppState::settings() const { return m_services.openSettings(); }

std::optional<QString> AppState::loadAPIKey(Kind kind) const {
    providers::APIKeyStore& store = m_services.keyStore ? *m_services.keyStore : providers::APIKeyStore::shared();
    return store.loadAPIKey(kind);
}

// Empty both without a screen service and when the service lists no screens, so each caller needs
// a size that works without a screen.
std::optional<platform::Screen> AppState::mainScreen() const {
    if (!m_services.screens)
        return std::nullopt;
    const std::vector<platform::Screen> screens = m_services.screens->screens();
    if (screens.empty())
        return std::nullopt;
    return screens.front();
}

// The member is assigned before the signals go out, so a directly connected slot that calls the
// getter sees the new value. The specific signal precedes changed(). Setting an equal value emits
// nothing, which also stops a view that writes back what it was just told from looping.
template <typename T>
void AppState::publish(T& member, const T& value, void (AppState::*signal)()) {
    if (member == value)
        return;
    member = value;
    emit(this->*signal)();
    emit changed();
}

void AppState::setIsLoading(bool loading) { publish(m_isLoading, loading, &AppState::isLoadingChanged); }
void AppState::setCorrectionResult(const std::optional<CorrectionResult>& result) {
    publish(m_correctionResult, result, &AppState::correctionResultChanged);
}
void AppState::setErrorMessage(const std::optional<QString>& message) {
    publish(m_errorMessage, message, &AppState::errorMessageChanged);
}
void AppState::setOriginalText(const QString& text) { publish(m_originalText, text, &AppState::originalTextChanged); }
void AppState::setContextNotes(const QStringList& notes) {
    publish(m_contextNotes, notes, &AppState::contextNotesChanged);
}
void AppState::setIsPinned(bool pinned) { publish(m_isPinned, pinned, &AppState::isPinnedChanged); }
void AppState::setIsWideLayout(bool wide) { publish(m_isWideLayout, wide, &AppState::isWideLayoutChanged); }
void AppState::setHistory(QList<HistoryEntry> history) { publish(m_history, history, &AppState::historyChanged); }
void AppState::setIsTranslating(bool translating) {
    publish(m_isTranslating, translating, &AppState::isTranslatingChanged);
}
void AppState::setTranslationError(const std::optional<QString>& error) {
    publish(m_translationError, error, &AppState::translationErrorChanged);
}
void AppState::setTranslationOriginalText(const QString& text) {
    publish(m_translationOriginalText, text, &AppState::translationOriginalTextChanged);
}
void AppState::setTranslationOriginalHTML(const std::optional<QString>& html) {
    publish(m_translationOriginalHTML, html, &AppState::translationOriginalHTMLChanged);
}
void AppState::setTranslatedPlainText(const std::optional<QString>& text) {
    publish(m_translatedPlainText, text, &AppState::translatedPlainTextChanged);
}
void AppState::setTranslationContentHeightValue(double height) {
    publish(m_translationContentHeight, height, &AppState::translationContentHeightChanged);
}

// Call it after the write, because listeners read the setting again from the store. Unlike
// publish() it compares nothing, so storing the same value again still announces a change.
void AppState::announceSettingsChange() {
    emit settingsChanged();
    emit changed();
}

// The member is set only after the factory returns, so a factory that calls toolPanelModel() on
// the state it receives would enter itself again. A missing factory ends the program, since the
// returned reference cannot express absence.
AbstractToolPanelModel& AppState::toolPanelModel() {
    if (!m_toolPanelModel) {
        if (!m_services.makeToolPanelModel)
            qFatal("AppState: no panel model factory was given");
        m_toolPanelModel = m_services.makeToolPanelModel(*this);
    }
    return *m_toolPanelModel;
}

// A missing or unrecognised stored value falls back to gemini. The scene and cluster getters below
// treat theirs the same way, so a bad entry never reaches a caller.
AppState::Kind AppState::providerKind() const {
    return providers::llmProviderKindFromRawValue(settings()->value(QLatin1String(kProviderKindKey)).toString())
        .value_or(Kind::gemini);
}

void AppState::setProviderKind(Kind kind) {
    settings()->setValue(QLatin1String(kProviderKindKey), providers::rawValue(kind));
    announceSettingsChange();
}

WritingScene AppState::writingScene() const {
    return writingSceneFromRawValue(settings()->value(QLatin1String(kWritingSceneKey)).toString())
        .value_or(WritingScene::neutral);
}

void AppState::setWritingScene(WritingScene scene) {
    settings()->setValue(QLatin1String(kWritingSceneKey), rawValue(scene));
    announceSettingsChange();
}

providers::MiMoCluster AppState::mimoCluster() const {
    return providers::miMoClusterFromRawValue(settings()->value(QLatin1String(providers::kMiMoClusterKey)).toString())
        .value_or(providers::MiMoCluster::cn);
}

void AppState::setMimoCluster(providers::MiMoCluster cluster) {
    settings()->setValue(QLatin1String(providers::kMiMoClusterKey), providers::rawValue(cluster));
    announceSettingsChange();
}

QString AppState::customBaseURL() const { return settings()->value(QLatin1String(kCustomBaseURLKey)).toString(); }

void AppState::setCustomBaseURL(const QString& value) {
    const QString normalized = providers::CustomService::normalize(value);
    if (normalized.isEmpty())
        settings()->remove(QLatin1String(kCustomBaseURLKey));
    else
        settings()->setValue(QLatin1String(kCustomBaseURLKey), normalized);
    announceSettingsChange();
}

QString AppState::apiKey() const { return loadAPIKey(providerKind()).value_or(QString()); }

// The key is filed under the provider kind selected at this moment. When both change,
// setProviderKind() has to be called first, or the key lands with the previous provider.
void AppState::setApiKey(const QString& key) {
    providers::APIKeyStore& store = m_services.keyStore ? *m_services.keyStore : providers::APIKeyStore::shared();
    // A failure of the secret store is logged by the store itself.
    store.saveAPIKey(key, providerKind());
    announceSettingsChange();
}

// Each kind has a settings key of its own, so switching providers and back finds the model chosen
// earlier.
QString AppState::modelKey(Kind kind) { return providers::rawValue(kind) + kModelKeySuffix; }

QString AppState::defaultModel(Kind kind) {
    switch (kind) {
    case Kind::gemini: return QStringLiteral("gemini-3-flash-preview");
    case Kind::mimo: return QStringLiteral("mimo-v2.5");
    case Kind::deepseek: return QStringLiteral("deepseek-v4-flash");
    // A custom endpoint has no model to presume, so this kind stays out of
    // configuredProviderKinds() until a model is stored.
    case Kind::custom: return QString();
    }
    return QString();
}

QString AppState::model() const { return model(providerKind()); }

QString AppState::model(Kind kind) const {
    const auto stored = settings();
    const QString key = modelKey(kind);
    // Presence decides, not content: an entry stored as empty would be returned as empty.
    // setModel() removes the entry for blank input, which is what brings the default back.
    if (stored->contains(key))
        return stored->value(key).toString();
    return defaultModel(kind);
}

void AppState::setModel(const QString& value) {
    const QString key = modelKey(providerKind());
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        settings()->remove(key);
    else
        settings()->setValue(key, trimmed);
    announceSettingsChange();
}

// Built-in kinds have a default model, so a key alone is normally enough to list them, while
// custom needs key, model and address. Keys and settings are read anew for each kind, so the list
// reflects the stores at the time of the call.
QList<AppState::Kind> AppState::configuredProviderKinds() const {
    QList<Kind> kinds;
    for (Kind kind : providers::kAllLLMProviderKinds) {
        if (loadAPIKey(kind).value_or(QString()).isEmpty())
            continue;
        if (model(kind).isEmpty())
            continue;
        if (kind == Kind::custom && customBaseURL().isEmpty())
            continue;
        kinds.append(kind);
    }
    return kinds;
}

QString AppState::currentBaseURL() const {
    switch (providerKind()) {
    case Kind::gemini: return QString::fromLatin1(providers::GeminiService::kModelsBase);
    case Kind::mimo:
        // The cluster's numeric value is used as an index, so the enum's order must match the
        // order of defaultOrigins().
        return providers::MiMoService::defaultOrigins()[static_cast<size_t>(mimoCluster())] + QStringLiteral("/v1");
    case Kind::deepseek: return QString::fromLatin1(providers::DeepSeekService::kOrigin);
    case Kind::custom: {
        const QString stored = customBaseURL();
        return stored.isEmpty() ? QStringLiteral("\u2014") : stored;
    }
    }
    return QString();
}

// A maker that returns null leaves the member null, so the next call tries again. Callers have to
// handle null.
AbstractTranslationWindow* AppState::ensureTranslationWindow() {
    if (!m_translationWindow && m_services.makeTranslationWindow)
        m_translationWindow = m_services.makeTranslationWindow(*this);
    return m_translationWindow.get();
}

providers::LLMProvider& AppState::activeProvider() const { return m_services.provider(providerKind()); }

// The kind is read once and used for the client, the key and the model, so the three belong
// together. All settings are read before the call starts. The completion handler captures only
// done and not the state, and passes on either the strings or the error.
providers::LLMCall AppState::translateStrings(const QStringList& strings, providers::ResultHandler<QStringList> done) {
    const Kind kind = providerKind();
    providers::CallSettings callSettings;
    callSettings.mimoCluster = mimoCluster();
    callSettings.customBaseURL = providers::CustomService::normalize(customBaseURL());
    return m_services.provider(kind).translate(
        providers::TranslationRequest{strings}, loadAPIKey(kind).value_or(QString()), model(kind), callSettings,
        [done = std::move(done)](providers::LLMResult<providers::TranslationResult> result) {
            if (result)
                done(result.value().translations);
            else
                done(result.error());
        });
}

double AppState::toolPanelWidth() const {
    const double base = m_isWideLayout ? kWideToolPanelWidth : kToolPanelWidth;
    const std::optional<platform::Screen> screen = mainScreen();
    if (!screen)
        return base;
    // The lower bound is applied last and wins. With the wide layout, a visible width of 1920
    // gives 840 and one of 800 gives 784; a width of 400 would leave 384, but the result is still
    // 440.
    return std::max(std::min(base, screen->visibleFrame.width - kToolPanelScreenInset), kToolPanelWidth);
}

double AppState::loadTranslationContentHeight() const {
    bool ok = false;
    const double stored = settings()->value(QLatin1String(kTranslationContentHeightKey)).toDouble(&ok);
    // A missing or non-numeric entry clears ok, and the finite test rejects text that parses as
    // infinity or NaN. Such entries, and heights below the minimum, fall through to the default
    // derived from the screen.
    if (ok && std::isfinite(stored) && stored >= kMinTranslationContentHeight)
        return stored;
    const std::optional<platform::Screen> screen = mainScreen();
    if (!screen)
        return kTranslationContentHeightWithoutScreen;
    // A visible height of 1000 gives 800, one of 300 gives 240 raised to 280, and one of 2400
    // gives 1920 cut to 1800.
    return std::clamp(kTranslationContentHeightShare * screen->visibleFrame.height, kMinTranslationContentHeight,
                      kMaxLoadedTranslationContentHeight);
}

void AppState::setTranslationContentHeight(double height) {
    // NaN has to be stopped here: it compares false with everything, so it would pass through the
    // clamp and the tolerance test and be stored.
    if (!std::isfinite(height))
        return;
    const std::optional<platform::Screen> screen = mainScreen();
    // The inner maximum keeps the upper bound from dropping below the lower one, which std::clamp
    // requires. A visible height of 900 allows up to 760; one of 400 would leave 260, so the bound
    // becomes 280.
    const double upper = screen ? std::max(kMinTranslationContentHeight,
                                           screen->visibleFrame.height - kTranslationWindowChrome)
                                : kMaxTranslationContentHeightWithoutScreen;
    const double clamped = std::clamp(height, kMinTranslationContentHeight, upper);
    // The comparison is with the last accepted height, so slow drags still add up: from 600, a
    // move to 600.4 is ignored, but a following one to 600.8 is accepted.
    if (std::abs(clamped - m_translationContentHeight) <= kHeightTolerance)
        return;
    setTranslationContentHeightValue(clamped);
    settings()->setValue(QLatin1String(kTranslationContentHeightKey), clamped);
}

} // namespace vontel
