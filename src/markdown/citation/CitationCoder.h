#pragma once

#include "markdown/citation/InlineAttachmentData.h"

#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>

namespace vontel::markdown {

// The citation link convention: a link whose visible text is the marker and whose query names
// the marker, the title shown in the pill and the spoken label.
struct CitationCoder {
    QString citationMarker;
    QString citationMarkerQueryParam;
    QString citationTextQueryParam;
    QString citationA11yTextQueryParam;

    static const CitationCoder& defaultCoder();

    bool operator==(const CitationCoder& other) const = default;

    // True when any query item is named after the marker parameter and has the marker as value.
    bool isCitationURL(const QUrl& url) const;
    // The citation's data from a link destination; nothing when the destination is no URL or
    // its first title or label item is missing or has no value. The marker is not checked here.
    std::optional<InlineAttachmentData> decode(const QString& linkDestination) const;
};

size_t qHash(const CitationCoder& coder, size_t seed = 0);

}  // namespace vontel::markdown
