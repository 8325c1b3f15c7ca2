#pragma once

#include "widgets/corrections/FlowLayout.h"
#include "widgets/corrections/TextSegment.h"

#include <optional>

namespace vontel::widgets {

// Cuts a corrected text into word tokens, correction chips and line breaks, and groups them into
// paragraphs. Corrections are placed longest `corrected` text first, each at the first occurrence
// of that text (exact up to canonical equivalence, else ignoring case and diacritics); one whose
// text is empty, missing or overlaps a phrase placed before gets no chip. Pure apart from the fresh
// identifiers; any thread.
namespace SegmentBuilder {

QList<TextSegment> build(const QString& correctedText, const QList<Correction>& corrections);
// Never empty: N line breaks give N + 1 paragraphs, and the line breaks themselves are dropped.
QList<SegmentParagraph> paragraphs(const QList<TextSegment>& segments);

// Whether running text may wrap between two pieces that stand side by side, by the Unicode line
// breaking rules: never before a comma or a space, nor inside a word cut by a chip.
bool mayBreakBetween(const QString& before, const QString& after);
// How a piece stands to the one before it in a flow of words and chips: a space or punctuation
// that may not start a line hangs on its row, a word cut by a chip keeps with its start, anything
// else is free.
FlowLayout::Join joinOf(const QString& before, const QString& piece);

// Where a phrase first occurs in a text, as a range of UTF-16 units.
struct Range {
    qsizetype start = 0;
    qsizetype length = 0;

    qsizetype end() const { return start + length; }
    bool operator==(const Range&) const = default;
};

// Starts and ends on character (grapheme cluster) boundaries only. Without `loose`, canonically
// equivalent spellings match (a precomposed letter and its decomposed form); with it, case and
// diacritics are ignored as well.
std::optional<Range> find(const QString& text, const QString& phrase, bool loose);

} // namespace SegmentBuilder

} // namespace vontel::widgets
