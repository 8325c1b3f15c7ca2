/*
 * Passes the translation window's reads and writes on to the application state through a weak
 * pointer, which the state-backed methods test on each call. Localized text and the dark setting
 * come from elsewhere and do not need the state. Translating wraps the provider's result into the
 * window's own callback form, while observing gathers change signals from three sources into one
 * callback whose lifetime follows the returned handle.
 */
#include "panel/AppStateTranslationHost.h"

#include "core/Localization.h"
#include "platform/Appearance.h"
#include "state/AppState.h"

namespace vontel::panel {

AppStateTranslationHost::AppStateTranslationHost(AppState& state) : m_state(&state) {}

bool AppStateTranslationHost::exists() const { return m_state != nullptr; }

bool AppStateTranslationHost::isTranslating() const { return m_state && m_state->isTranslating(); }

void AppStateTranslationHost::setIsTranslating(bool translating) {
    if (m_state)
        m_state->setIsTranslating(translating);
}

std::optional<QString> AppStateTranslationHost::translationError() const {
    return m_state ? m_state->translationError() : std::nullopt;
}

void AppStateTranslationHost::setTranslationError(const std::optional<QString>& error) {
    if (m_state)
        m_state->setTranslationError(error);
}

QString AppStateTranslationHost::translationOriginalText() const {
    return m_state ? m_state->translationOriginalText() : QString();
}

std::optional<QString> AppStateTranslationHost::translationOriginalHTML() const {
    return m_state ? m_state->translationOriginalHTML() : std::nullopt;
}

std::optional<QString> AppStateTranslationHost::translatedPlainText() const {
    return m_state ? m_state->translatedPlainText() : std::nullopt;
}

void AppStateTranslationHost::setTranslatedPlainText(const std::optional<QString>& text) {
    if (m_state)
        m_state->setTranslatedPlainText(text);
}

double AppStateTranslationHost::translationContentHeight() const {
    // Without a state the answer is the minimum height, not 0, so that a caller sizing itself by
    // it still gets a usable number.
    return m_state ? m_state->translationContentHeight() : AppState::kMinTranslationContentHeight;
}

void AppStateTranslationHost::setTranslationContentHeight(double height) {
    if (m_state)
        m_state->setTranslationContentHeight(height);
}

TranslationWindowHost::CallHandle AppStateTranslationHost::translateStrings(const QStringList& fragments,
                                                                            TranslationsDone done) {
    // With the state gone, done is never called; the null handle is the only sign that nothing was
    // started.
    if (!m_state)
        return nullptr;
    // The callback takes ownership of done and captures neither this host nor the state, so it
    // does not depend on the host outliving the request.
    providers::LLMCall call = m_state->translateStrings(
        fragments, [done = std::move(done)](providers::LLMResult<QStringList> result) {
            // A success delivers the strings with no error, a failure an empty list with the
            // message to show.
            if (result)
                done({result.value(), std::nullopt});
            else
                done({{}, result.error().localizedDescription()});
        });
    // Moved into shared storage, the call object lives until the last copy of the returned handle
    // is dropped.
    return std::make_shared<providers::LLMCall>(std::move(call));
}

QString AppStateTranslationHost::localized(const QString& key, const QStringList& arguments) const {
    return Localization::format(Localization::lookup(key), arguments);
}

bool AppStateTranslationHost::isDark() const { return platform::AppearanceValue::isDark(); }

TranslationWindowHost::Subscription AppStateTranslationHost::observe(std::function<void()> changed) {
    // Deleting the context object ends every connection made for it.
    auto context = std::make_shared<QObject>();
    QObject* receiver = context.get();
    // Without a state the subscription still reports localization and appearance changes.
    if (m_state) {
        // The callback is not told which value changed, so it has to read again whatever it
        // depends on.
        for (auto signal : {&AppState::isTranslatingChanged, &AppState::translationErrorChanged,
                            &AppState::translationOriginalTextChanged, &AppState::translationOriginalHTMLChanged,
                            &AppState::translatedPlainTextChanged, &AppState::translationContentHeightChanged})
            QObject::connect(m_state.data(), signal, receiver, changed);
    }
    QObject::connect(&L10n::shared(), &L10n::changed, receiver, changed);
    QObject::connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, receiver,
                     [changed](platform::Appearance) { changed(); });
    // The caller must keep this handle for as long as it wants to be told of changes.
    return context;
}

} // namespace vontel::panel
