#pragma once

// The page-translation window lives in a plugin of its own, so Qt WebEngine is loaded only when
// the window is first created and never costs the program's start-up or idle memory. This header
// is everything the plugin and the program share. The plugin links Qt alone: it reaches the
// application state through TranslationWindowHost, whose code stays in the program, so the plugin
// never carries a second copy of the program's singletons (language, appearance, log).

#include "state/AbstractTranslationWindow.h"

#include <QString>
#include <QStringList>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vontel::panel {

// What the window reaches of the application state. Every call is made on the main thread.
// When the state has gone away the getters answer their defaults and the setters do nothing.
class TranslationWindowHost {
public:
    struct Translations {
        QStringList strings;
        // The localised description of the provider's failure, when it failed.
        std::optional<QString> error;
    };
    using TranslationsDone = std::function<void(Translations)>;
    // Held while a call matters: letting go of the last copy cancels the call, and a cancelled
    // call never answers.
    using CallHandle = std::shared_ptr<void>;
    // Releasing the last copy ends the subscription.
    using Subscription = std::shared_ptr<void>;

    virtual ~TranslationWindowHost() = default;

    virtual bool exists() const = 0;

    virtual bool isTranslating() const = 0;
    virtual void setIsTranslating(bool translating) = 0;
    virtual std::optional<QString> translationError() const = 0;
    virtual void setTranslationError(const std::optional<QString>& error) = 0;
    virtual QString translationOriginalText() const = 0;
    virtual std::optional<QString> translationOriginalHTML() const = 0;
    virtual std::optional<QString> translatedPlainText() const = 0;
    virtual void setTranslatedPlainText(const std::optional<QString>& text) = 0;
    virtual double translationContentHeight() const = 0;
    // Clamps, publishes and stores.
    virtual void setTranslationContentHeight(double height) = 0;

    // Translates page fragments with the provider chosen in the settings; done runs once on the
    // main thread unless the call is cancelled first.
    virtual CallHandle translateStrings(const QStringList& fragments, TranslationsDone done) = 0;

    // The text of a key in the interface language, with %1, %2 … filled in one pass.
    virtual QString localized(const QString& key, const QStringList& arguments = {}) const = 0;
    virtual bool isDark() const = 0;

    // Calls changed after any page-translation value, the interface language or the appearance
    // changed.
    virtual Subscription observe(std::function<void()> changed) = 0;
};

// The window as the program sees it: the state's own interface, made by the plugin.
using AbstractTranslationWindow = vontel::AbstractTranslationWindow;

// The plugin's root object implements this.
class TranslationWindowFactory {
public:
    virtual ~TranslationWindowFactory() = default;
    virtual std::unique_ptr<AbstractTranslationWindow> makeTranslationWindow(
        std::shared_ptr<TranslationWindowHost> host) = 0;
};

} // namespace vontel::panel

#define VONTEL_TRANSLATION_WINDOW_FACTORY_IID "org.vontel.TranslationWindowFactory/1"
Q_DECLARE_INTERFACE(vontel::panel::TranslationWindowFactory, VONTEL_TRANSLATION_WINDOW_FACTORY_IID)
