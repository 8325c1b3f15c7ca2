<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW">
<context>
    <name></name>
    <message id="a11y_task_list_item_checked">
        <source>checked</source>
        <extracomment>Accessibility suffix for a completed task list item</extracomment>
        <translation>已完成</translation>
    </message>
    <message id="a11y_task_list_item_unchecked">
        <source>unchecked</source>
        <extracomment>Accessibility suffix for an incomplete task list item</extracomment>
        <translation>未完成</translation>
    </message>
    <message id="code_block_copy">
        <source>Copy</source>
        <extracomment>Button label to copy a code block to clipboard</extracomment>
        <translation>複製</translation>
    </message>
    <message id="code_block_copied">
        <source>Copied</source>
        <extracomment>Button label shown after a code block has been copied to clipboard</extracomment>
        <translation>已複製</translation>
    </message>
    <message id="markdown_list">
        <source>List with %1 items</source>
        <extracomment>Description for a list with some items</extracomment>
        <translation>包含 %1 項的列表</translation>
    </message>
    <message id="a11y_item_position_in_table">
        <source>Row %1 of %2, Column %3 of %4</source>
        <extracomment>a11y understand their position in the table</extracomment>
        <translation>第 %1 列，共 %2 列；第 %3 欄，共 %4 欄</translation>
    </message>
    <message id="a11y_list_item">
        <source>%1, item %2: %3</source>
        <extracomment>A list item read by a screen reader: the list's description, the item's number and its text</extracomment>
        <translation>%1，第 %2 項：%3</translation>
    </message>
    <message id="a11y_table">
        <source>Table: %1</source>
        <extracomment>A table read by a screen reader: its column headings</extracomment>
        <translation>表格：%1</translation>
    </message>
    <message id="a11y_code_block">
        <source>Code: %1</source>
        <extracomment>A code block read by a screen reader: its first line</extracomment>
        <translation>程式碼：%1</translation>
    </message>
    <message id="context_menu_copy">
        <source>Copy</source>
        <extracomment>Context menu item of a paragraph: copy the selected text</extracomment>
        <translation>複製</translation>
    </message>
    <message id="context_menu_select_all">
        <source>Select All</source>
        <extracomment>Context menu item of a paragraph: select its whole text</extracomment>
        <translation>全選</translation>
    </message>
</context>
</TS>
