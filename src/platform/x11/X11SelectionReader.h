#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace vontel::platform {

// Reads the text of an X selection ("CLIPBOARD", "PRIMARY") over a connection of its own, made for
// the one read: any thread may call it, and a large text handed over in pieces (INCR) is read whole.
// Nullopt when the selection has no owner or no text, when the owner stops answering for longer than
// quiet, when the whole read takes longer than whole, or when the text would pass a bound that keeps a
// hostile owner from filling memory. With ownerOf, also when the selection's owner is another client
// than the one that made that window.
std::optional<QString> readSelectionText(const char* selection, std::chrono::milliseconds quiet,
                                         std::optional<quint32> ownerOf = std::nullopt,
                                         std::chrono::milliseconds whole = std::chrono::seconds(5));

} // namespace vontel::platform
