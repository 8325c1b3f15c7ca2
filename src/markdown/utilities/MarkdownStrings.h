#pragma once

#include <QString>
#include <QStringList>

namespace vontel::markdown {

// The Markdown package's own texts, read from its string tables (English defaults, Simplified
// and Traditional Chinese), separate from the application's tables. Any thread may call these.
class MarkdownStrings {
public:
    static constexpr const char* kTaskListItemCheckedKey = "a11y_task_list_item_checked";
    static constexpr const char* kTaskListItemUncheckedKey = "a11y_task_list_item_unchecked";
    static constexpr const char* kCodeCopyKey = "code_block_copy";
    static constexpr const char* kCodeCopiedKey = "code_block_copied";
    static constexpr const char* kContextMenuCopyKey = "context_menu_copy";
    static constexpr const char* kContextMenuSelectAllKey = "context_menu_select_all";
    static constexpr const char* kListKey = "markdown_list";
    static constexpr const char* kTablePositionKey = "a11y_item_position_in_table";
    static constexpr const char* kListItemKey = "a11y_list_item";
    static constexpr const char* kTableKey = "a11y_table";
    static constexpr const char* kCodeBlockKey = "a11y_code_block";

    // The text of a key in the table of the interface language in use now; the English default
    // when that table lacks it; the key itself for a key the package does not know.
    static QString lookup(const char* key);
    // The same in the table of a given language ("en", "zh-Hans", "zh-Hant").
    static QString lookup(const char* key, const QString& languageCode);
    // lookup() with %1, %2 … filled in one pass.
    static QString format(const char* key, const QStringList& arguments);

    // The English default of a key, or an empty text for an unknown key.
    static QString defaultValue(const char* key);
    static QStringList keys();

    // In the interface language of the moment they are asked for.
    static QString taskListItemChecked();
    static QString taskListItemUnchecked();
    static QString codeCopyLabel();
    static QString codeCopiedLabel();
    static QString contextMenuCopy();
    static QString contextMenuSelectAll();

    static QString listDescription(int itemCount);
    // A list item as a screen reader reads it: the list's description, the item's number, its text.
    static QString listItemDescription(const QString& list, int number, const QString& text);
    static QString tablePositionDescription(int row, int rowCount, int column, int columnCount);
    // A table as a screen reader names it: by its column headings.
    static QString tableName(const QStringList& headings);
    // A code block as a screen reader names it: by its first line with words.
    static QString codeBlockName(const QString& code);
};

}  // namespace vontel::markdown
