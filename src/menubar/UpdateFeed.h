#pragma once

#include "menubar/UpdateChecker.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace vontel::menubar {

// The version feed: a small JSON object {"version": "1.2.0", "build": "120", "page": "https://…"}
// with an optional build and an optional release page. Pure functions, any thread.
namespace UpdateFeed {

// Longest version or build text that may reach a menu title or a log line.
inline constexpr qsizetype kMaxVersionLength = 32;
inline constexpr qsizetype kMaxComponents = 8;

// The feed's entry; none when the bytes are no such object or a text in it is unsafe to show.
// A release page that is not an https address is dropped, the entry kept.
std::optional<UpdateItem> parse(const QByteArray& bytes);

// The text trimmed, when it is non-empty, at most kMaxVersionLength long and free of control
// and format characters; none otherwise.
std::optional<QString> displayableText(const QString& text);

// The numeric components of a dotted version ("1.10.2" → 1, 10, 2); none unless every component
// is a decimal number.
std::optional<QList<quint32>> versionComponents(const QString& version);

// Negative, zero or positive as a is older than, equal to or newer than b; missing trailing
// components count as zero ("1.2" equals "1.2.0"). None when either is no dotted version.
std::optional<int> compareVersions(const QString& a, const QString& b);

} // namespace UpdateFeed

} // namespace vontel::menubar
