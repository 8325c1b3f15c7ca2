/*
 * Turns a key into a text of the Markdown package in a given language. lookup() first checks the
 * key against kEntries, then asks the translator that tableFor() keeps for the language, and falls
 * back to the English default when that has no text. The named helpers go through lookup() or
 * format(), so a text is resolved anew at each call and follows a change of language.
 */
#include "markdown/utilities/MarkdownStrings.h"

#include "core/Localization.h"

#include <QHash>
#include <QTranslator>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace vontel::markdown {

namespace {

struct Entry {
    const char* key;
    const char* defaultValue;
};

// A key needs a row here before its translation can be used, because lookup() hands back an
// unlisted key without opening a table.
constexpr std::array kEntries{
    Entry{MarkdownStrings::kTaskListItemCheckedKey, "checked"},
    Entry{MarkdownStrings::kTaskListItemUncheckedKey, "unchecked"},
    Entry{MarkdownStrings::kCodeCopyKey, "Copy"},
    Entry{MarkdownStrings::kCodeCopiedKey, "Copied"},
    Entry{MarkdownStrings::kContextMenuCopyKey, "Copy"},
    Entry{MarkdownStrings::kContextMenuSelectAllKey, "Select All"},
    Entry{MarkdownStrings::kListKey, "List with %1 items"},
    Entry{MarkdownStrings::kTablePositionKey, "Row %1 of %2, Column %3 of %4"},
    Entry{MarkdownStrings::kListItemKey, "%1, item %2: %3"},
    Entry{MarkdownStrings::kTableKey, "Table: %1"},
    Entry{MarkdownStrings::kCodeBlockKey, "Code: %1"},
};

// Compares the characters, not the pointers, so the key may come from any buffer; it must not be
// null.
const Entry* findEntry(const char* key) {
    for (const Entry& entry : kEntries) {
        if (std::strcmp(entry.key, key) == 0)
            return &entry;
    }
    return nullptr;
}

std::shared_ptr<QTranslator> tableFor(const QString& languageCode) {
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<QTranslator>> tables;
    // Held through the load as well, so two threads that ask for a new language together load it
    // once. The caller translates after the lock is released, through its own shared pointer.
    std::lock_guard lock(mutex);
    auto& table = tables[languageCode];
    if (!table) {
        table = std::make_shared<QTranslator>();
        // The English table is stored under the requested code. If that fails to load too, the
        // empty translator stays in the map without another try, and lookup() gives the defaults.
        if (!table->load(QStringLiteral(":/markdown/i18n/markdown_") + languageCode + QStringLiteral(".qm")))
            (void)table->load(QStringLiteral(":/markdown/i18n/markdown_en.qm"));
    }
    return table;
}

}  // namespace

QString MarkdownStrings::lookup(const char* key) {
    return lookup(key, Localization::currentCode());
}

QString MarkdownStrings::lookup(const char* key, const QString& languageCode) {
    const Entry* entry = findEntry(key);
    if (entry == nullptr)
        return QString::fromUtf8(key);
    const QString text = tableFor(languageCode)->translate("", key);
    return text.isEmpty() ? QString::fromUtf8(entry->defaultValue) : text;
}

QString MarkdownStrings::format(const char* key, const QStringList& arguments) {
    return Localization::format(lookup(key), arguments);
}

QString MarkdownStrings::defaultValue(const char* key) {
    const Entry* entry = findEntry(key);
    return entry == nullptr ? QString() : QString::fromUtf8(entry->defaultValue);
}

QStringList MarkdownStrings::keys() {
    QStringList result;
    for (const Entry& entry : kEntries)
        result << QString::fromUtf8(entry.key);
    return result;
}

QString MarkdownStrings::taskListItemChecked() { return lookup(kTaskListItemCheckedKey); }

QString MarkdownStrings::taskListItemUnchecked() { return lookup(kTaskListItemUncheckedKey); }

QString MarkdownStrings::codeCopyLabel() { return lookup(kCodeCopyKey); }

QString MarkdownStrings::codeCopiedLabel() { return lookup(kCodeCopiedKey); }

QString MarkdownStrings::contextMenuCopy() { return lookup(kContextMenuCopyKey); }

QString MarkdownStrings::contextMenuSelectAll() { return lookup(kContextMenuSelectAllKey); }

QString MarkdownStrings::listDescription(int itemCount) {
    return format(kListKey, {QString::number(itemCount)});
}

// The first argument is a finished text, normally from listDescription(): with the defaults, three
// items and number 2 give "List with 3 items, item 2: Milk".
QString MarkdownStrings::listItemDescription(const QString& list, int number, const QString& text) {
    return format(kListItemKey, {list, QString::number(number), text});
}

// Prints the numbers as given, with no shift from zero-based indexes.
QString MarkdownStrings::tablePositionDescription(int row, int rowCount, int column, int columnCount) {
    return format(kTablePositionKey, {QString::number(row), QString::number(rowCount), QString::number(column),
                                      QString::number(columnCount)});
}

QString MarkdownStrings::tableName(const QStringList& headings) {
    return format(kTableKey, {headings.join(QStringLiteral(", "))});
}

QString MarkdownStrings::codeBlockName(const QString& code) {
    // Long enough to tell blocks apart, short enough to be heard before the code itself.
    constexpr qsizetype kLongest = 60;
    QString first;
    for (const QString& line : code.split(QLatin1Char('\n'))) {
        // Runs of white space shrink to one space before the length is measured. Code with only
        // blank lines leaves this empty.
        first = line.simplified();
        if (!first.isEmpty())
            break;
    }
    if (first.size() > kLongest)
        first = first.left(kLongest) + QChar(0x2026);
    return format(kCodeBlockKey, {first});
}

}  // namespace vontel::markdown
