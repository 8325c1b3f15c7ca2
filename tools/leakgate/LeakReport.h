#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vontel::sanitizers {

// One leak of a LeakSanitizer report: its "Direct leak of …" line and its stack, the allocation first.
struct ReportedLeak {
    QString header;
    QStringList frames;
};

// Whose allocation a leak is. The web engine's Chromium leaves objects to the end of the process on
// purpose; an allocation of ours (or of anyone else) must not hide behind it.
enum class LeakOwner { ours, webEngine, other };

// The leaks of every LeakSanitizer report in `log`, in order.
QList<ReportedLeak> parseLeaks(const QString& log);

// Walking the stack from the allocation outwards, past the allocator and libraries that belong to
// nobody in particular: `ours` when a frame of ours (a source or module under `sourceRoot`, a relative
// source path that names a file of ours from `buildRoot`, as Ninja gives them to the compiler, or a
// symbol of our namespace) comes
// first, `webEngine` when a frame of Qt WebEngine's core library comes first, `other` when neither
// shows.
LeakOwner ownerOf(const ReportedLeak& leak, const QString& sourceRoot, const QString& buildRoot);

// A sanitizer error other than a leak report (AddressSanitizer, UndefinedBehaviorSanitizer), or
// a failure of the sanitizer itself, after which its leak report may be missing or cut short.
bool holdsSanitizerError(const QString& log);

} // namespace vontel::sanitizers
