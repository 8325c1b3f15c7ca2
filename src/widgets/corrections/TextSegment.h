#pragma once

#include "core/CorrectionResult.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vontel::widgets {

// One piece of the corrected text: a plain word token (its trailing space included), a correction
// chip, or a line break (empty text). Writing the pieces out in order, a line feed for each line
// break, gives back the corrected text exactly.
struct TextSegment {
    QUuid id;
    QString text;
    // Present exactly for a chip.
    std::optional<Correction> correction;
    // A chip's correction identifier, so the chips of one correction hover together; a fresh
    // random value for every other segment.
    QString groupID;
    bool isLineBreak = false;

    bool isChip() const { return correction.has_value(); }
};

using SegmentParagraph = QList<TextSegment>;

} // namespace vontel::widgets
