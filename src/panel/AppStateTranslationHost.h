#pragma once

#include "panel/TranslationWindowPlugin.h"

#include <QPointer>

namespace vontel {
class AppState;
}

namespace vontel::panel {

// The page-translation window's view of the application state, which it holds weakly: once the
// state is gone, the getters answer defaults and the setters do nothing. Main thread.
class AppStateTranslationHost final : public TranslationWindowHost {
public:
    explicit AppStateTranslationHost(AppState& state);

    bool exists() const override;
    bool isTranslating() const override;
    void setIsTranslating(bool translating) override;
    std::optional<QString> translationError() const override;
    void setTranslationError(const std::optional<QString>& error) override;
    QString translationOriginalText() const override;
    std::optional<QString> translationOriginalHTML() const override;
    std::optional<QString> translatedPlainText() const override;
    void setTranslatedPlainText(const std::optional<QString>& text) override;
    double translationContentHeight() const override;
    void setTranslationContentHeight(double height) override;
    CallHandle translateStrings(const QStringList& fragments, TranslationsDone done) override;
    QString localized(const QString& key, const QStringList& arguments) const override;
    bool isDark() const override;
    Subscription observe(std::function<void()> changed) override;

private:
    QPointer<AppState> m_state;
};

} // namespace vontel::panel
