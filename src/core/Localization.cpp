/*
 * Decides the interface language and turns keys into text. The stored choice, or failing that the
 * system's preferred languages, gives a code, and the code picks a translation table. Table and
 * code are cached together behind a mutex: lookups and locale queries fill the cache on first use,
 * and a language change replaces it before listeners are told.
 */
#include "Localization.h"

#include "UserDefaults.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaObject>
#include <QThread>
#include <QTranslator>

#include <memory>
#include <mutex>
#include <utility>

namespace vontel {

namespace {

struct Bundle {
    std::mutex mutex;
    std::shared_ptr<QTranslator> table; // null until the first lookup
    QString code;                       // the language of the table
};

Bundle& bundle() {
    static Bundle b;
    return b;
}

std::mutex& preferredMutex() {
    static std::mutex m;
    return m;
}

std::optional<QStringList>& preferredOverride() {
    static std::optional<QStringList> languages;
    return languages;
}

// For "zh-Hans" this tries vontel_zh-Hans.qm, vontel_zh-hans.qm, then vontel_en.qm. If none loads,
// the result is an empty translator, not null, so lookup() can still call it and falls back to the
// key.
std::shared_ptr<QTranslator> loadTable(const QString& code) {
    auto table = std::make_shared<QTranslator>();
    // The code as given, then lower-cased, then the English table the program is written in.
    for (const QString& candidate : {code, code.toLower(), QStringLiteral("en")}) {
        if (table->load(QStringLiteral(":/i18n/vontel_") + candidate + QStringLiteral(".qm")))
            return table;
    }
    return table;
}

// Reads the stored choice once, not at every lookup.
void resolveBundle(std::shared_ptr<QTranslator>& table, QString& code) {
    code = Localization::effectiveCode();
    table = loadTable(code);
}

// The bundle's table and language, resolved on first use.
std::pair<std::shared_ptr<QTranslator>, QString> currentBundle() {
    Bundle& b = bundle();
    // Held through loading, so threads racing on the first lookup load the table once. The
    // returned shared_ptr keeps the table alive for its caller even if apply() replaces it
    // meanwhile.
    std::lock_guard lock(b.mutex);
    if (!b.table)
        resolveBundle(b.table, b.code);
    return {b.table, b.code};
}

} // namespace

QString rawValue(AppLanguage language) {
    switch (language) {
    case AppLanguage::system: return QStringLiteral("system");
    case AppLanguage::en: return QStringLiteral("en");
    case AppLanguage::zhHans: return QStringLiteral("zh-Hans");
    case AppLanguage::zhHant: return QStringLiteral("zh-Hant");
    }
    return QStringLiteral("system");
}

std::optional<AppLanguage> appLanguageFromRawValue(const QString& raw) {
    for (AppLanguage language : kAllAppLanguages) {
        if (rawValue(language) == raw)
            return language;
    }
    return std::nullopt;
}

AppLanguage Localization::selection() {
    const QString raw = UserDefaults::open()->value(QLatin1String(kSelectionKey)).toString();
    return appLanguageFromRawValue(raw).value_or(AppLanguage::system);
}

void Localization::setSelection(AppLanguage language) {
    UserDefaults::open()->setValue(QLatin1String(kSelectionKey), rawValue(language));
}

QString Localization::effectiveCode() {
    const QString stored = UserDefaults::open()->value(QLatin1String(kSelectionKey)).toString();
    if (stored == QLatin1String("en") || stored == QLatin1String("zh-Hans") || stored == QLatin1String("zh-Hant"))
        return stored;
    return systemDefaultCode(preferredLanguages());
}

QStringList Localization::preferredLanguages() {
    {
        std::lock_guard lock(preferredMutex());
        if (preferredOverride())
            return *preferredOverride();
    }
    return QLocale::system().uiLanguages();
}

void Localization::setPreferredLanguagesForTesting(std::optional<QStringList> languages) {
    {
        std::lock_guard lock(preferredMutex());
        preferredOverride() = std::move(languages);
    }
    // Dropping the table makes the next lookup resolve again. The first lock is released by now:
    // currentBundle() takes the two in the opposite order, so holding both here could deadlock.
    Bundle& b = bundle();
    std::lock_guard lock(b.mutex);
    b.table.reset();
}

// The first Chinese or English entry decides and others are skipped: {"fr-FR", "zh_TW", "en-US"}
// gives "zh-Hant". An empty list gives English.
QString Localization::systemDefaultCode(const QStringList& preferredLanguages) {
    for (const QString& entry : preferredLanguages) {
        const QString lower = entry.toLower();
        if (lower.startsWith(QLatin1String("zh"))) {
            for (const char* marker : {"hant", "-tw", "-hk", "-mo"}) {
                if (lower.contains(QLatin1String(marker)))
                    return QStringLiteral("zh-Hant");
            }
            // Linux locales spell the region with an underscore (zh_TW.UTF-8).
            for (const char* marker : {"_tw", "_hk", "_mo"}) {
                if (lower.contains(QLatin1String(marker)))
                    return QStringLiteral("zh-Hant");
            }
            return QStringLiteral("zh-Hans");
        }
        if (lower.startsWith(QLatin1String("en")))
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

QString Localization::currentCode() {
    return currentBundle().second;
}

QLocale Localization::locale() { return localeFor(currentCode(), QLocale()); }

// Keeps the user's regional formats when they share the interface's language and script: code "en"
// with a regional en_GB stays en_GB, but with de_DE becomes plain English.
QLocale Localization::localeFor(const QString& code, const QLocale& regional) {
    const QLocale own(code);
    if (regional.language() == own.language() && regional.script() == own.script())
        return regional;
    return own;
}

QString Localization::lookup(const QString& key) {
    const std::shared_ptr<QTranslator> table = currentBundle().first;
    const QString text = table->translate("", key.toUtf8().constData());
    return text.isEmpty() ? key : text;
}

void Localization::apply(AppLanguage language) {
    if (language == selection())
        return;
    setSelection(language);
    std::shared_ptr<QTranslator> table;
    QString code;
    // Reads the choice just stored, so it must follow setSelection(). Loading outside the lock
    // lets lookups go on with the old table until the swap.
    resolveBundle(table, code);
    {
        Bundle& b = bundle();
        std::lock_guard lock(b.mutex);
        b.table = std::move(table);
        b.code = std::move(code);
    }
    auto defaults = UserDefaults::open();
    if (language == AppLanguage::system)
        defaults->remove(QLatin1String(kAppleLanguagesKey));
    else
        defaults->setValue(QLatin1String(kAppleLanguagesKey), QStringList{effectiveCode()});
    defaults->sync();

    L10n& notifier = L10n::shared();
    // The signal is emitted on the notifier's own thread, queued when apply() runs on another.
    // Either way the new table is in place before listeners run.
    if (QThread::currentThread() == notifier.thread())
        emit notifier.changed();
    else
        QMetaObject::invokeMethod(&notifier, &L10n::changed, Qt::QueuedConnection);
}

// Placeholders count from one: "%2 of %1" with {"a", "b"} gives "b of a". A number with no
// matching argument stays as written, and inserted text is not scanned again, so an argument
// containing "%1" comes out unchanged.
QString Localization::format(const QString& text, const QStringList& arguments) {
    QString out;
    out.reserve(text.size() + 16 * arguments.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < n && text.at(i + 1).isDigit()) {
            qsizetype j = i + 1;
            int index = 0;
            // Takes two digits at most: "%123" reads as 12 and leaves the 3 as text.
            while (j < n && text.at(j).isDigit() && j - i <= 2) {
                index = index * 10 + text.at(j).digitValue();
                ++j;
            }
            if (index >= 1 && index <= arguments.size()) {
                out += arguments.at(index - 1);
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

L10n& L10n::shared() {
    // Never deleted, so the reference stays valid while static objects are destroyed at exit.
    static L10n* instance = [] {
        auto* l10n = new L10n;
        // Belongs to the main thread whichever thread touched it first.
        if (auto* app = QCoreApplication::instance())
            l10n->moveToThread(app->thread());
        return l10n;
    }();
    return *instance;
}

} // namespace vontel
