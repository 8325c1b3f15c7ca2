#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace vontel::markdown {

// The accessibility factory for tables: a TableView is a table to a screen reader, whose children
// are its cells row by row, the header row's as column headers, and then its action buttons; each
// cell knows its row, its column and its column's header. Main thread.
QAccessibleInterface* tableAccessible(const QString& className, QObject* object);

} // namespace vontel::markdown
