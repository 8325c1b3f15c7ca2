#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace vontel {

enum class AppLanguage { system, en, zhHans, zhHant };

QString rawValue(AppLanguage language);
std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw);
inline constexpr std::array kAllAppLanguages{AppLanguage::system, AppLanguage::en, AppLanguage::zhHans,
                                             AppLanguage::zhHant};

// The interface language: which string table L() reads and how a choice is stored.
// L() may be called from any thread; apply() runs on the main thread.
class Localization {
public:
    // The name of the change notification, kept for logs and tests; the signal is L10n::changed().
    static constexpr const char* kChangedNotification = "vontelLanguageChanged";
    static constexpr const char* kSelectionKey = "appLanguage";
    static constexpr const char* kAppleLanguagesKey = "AppleLanguages";

    static AppLanguage selection();
    static void setSelection(AppLanguage language);
    static QString effectiveCode();
    // The language of the table L() reads: effectiveCode() as of the last apply(), without
    // reading the settings again.
    static QString currentCode();
    static void apply(AppLanguage language);

    // The text of a key in the current table; the key itself when the table lacks it.
    static QString lookup(const QString& key);

    // The process's preferred languages, most wanted first (from the locale environment by default).
    static QStringList preferredLanguages();
    static void setPreferredLanguagesForTesting(std::optional<QStringList> languages);

    // Derives a language code from a list of preferred languages.
    static QString systemDefaultCode(const QStringList& preferredLanguages);

    // The locale dates and numbers are shown in: the regional one when it speaks the interface
    // language in the same script (en_GB stays en_GB), else the language's own (zh-Hant → zh_TW).
    static QLocale locale();
    static QLocale localeFor(const QString& code, const QLocale& regional);

    // Fills %1, %2 … in one pass: an argument that itself contains "%1" is never substituted again.
    static QString format(const QString& text, const QStringList& arguments);
};

// Announces a change of interface language to everything that shows localised text.
// Lives on the main thread; the change is re-posted there from whichever thread applied it.
class L10n : public QObject {
    Q_OBJECT
public:
    static L10n& shared();

signals:
    void changed();

private:
    L10n() = default;
};

namespace detail {
inline QString toArgument(const QString& s) { return s; }
inline QString toArgument(const char* s) { return QString::fromUtf8(s); }
template <typename T>
    requires std::is_arithmetic_v<T>
QString toArgument(T value) {
    return QString::number(value);
}
} // namespace detail

// The localised text of a key, formatted with the arguments ("%1", "%2" …).
template <typename... Args>
QString L(const QString& key, const Args&... args) {
    const QString text = Localization::lookup(key);
    if constexpr (sizeof...(Args) == 0)
        return text;
    else
        return Localization::format(text, QStringList{detail::toArgument(args)...});
}

} // namespace vontel
