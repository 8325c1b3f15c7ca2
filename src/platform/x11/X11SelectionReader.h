#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace vontel::platform {

// Reads the text of an X selection ("CLIPBOARD", "PRIMARY") over a connection of its own, made for
// the one read: any thread may call it, and a large text handed over in pieces (INCR) is read whole.
// Nullopt when the selection has no owner or no text, when the owner stops answering for longer than
// quiet, when the whole read takes longer than whole, or when the text would pass a bound that keeps a
// hostile owner from filling memory. With ownerOf, also when the selection's owner is another application
// than the one that made that window (another process, or another client over the network).
// Every request carries a time, as owners may refuse one older than their ownership: at, the time of
// the event the read answers, or without it one the server gives as the read starts.
std::optional<QString> readSelectionText(const char* selection, std::chrono::milliseconds quiet,
                                         std::optional<quint32> ownerOf = std::nullopt,
                                         std::chrono::milliseconds whole = std::chrono::seconds(5),
                                         std::optional<quint32> at = std::nullopt);

// A selection's text, telling an owner that offers none from one that did not hand it over.
struct SelectionText {
    std::optional<QString> text;
    // The owner did not answer within quiet, not whole within the whole read's bound, or offered more
    // than the bound on its size.
    bool unanswered = false;
};
// As readSelectionText, and says when the owner did not answer.
SelectionText readSelectionTextOrSilence(const char* selection, std::chrono::milliseconds quiet,
                                         std::chrono::milliseconds whole, std::optional<quint32> at = std::nullopt);

// Every format of a selection that another owner could offer again: the text, and the formats named by
// MIME type (one image format where PNG is among them), each read as readSelectionText reads the text,
// the text first. Stops at the first format its owner does not hand over in time or whole.
struct SelectionFormats {
    std::optional<QString> text;
    // MIME type and bytes, as the owner offered them.
    std::vector<std::pair<QByteArray, QByteArray>> formats;
    // Formats were left unread, and the owner still owns the selection: it holds more than was read.
    bool ownerHoldsMore = false;
};
SelectionFormats readSelectionFormats(const char* selection, std::chrono::milliseconds quiet,
                                      std::chrono::milliseconds whole, std::optional<quint32> at = std::nullopt);

} // namespace vontel::platform
