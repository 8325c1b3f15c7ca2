/*
 * Finds where each correction stands in the corrected text and cuts the text into chips and word
 * tokens around those places. build() searches with find(), which compares folded copies of the
 * texts and maps a match back to the original positions; what lies between the chips goes through
 * splitIntoTokens(). paragraphs() then groups the segments at their line breaks, and joinOf()
 * tells the flow layout how neighbouring pieces hold together. Positions are UTF-16 units
 * throughout, while cuts fall on character boundaries.
 */
#include "widgets/corrections/SegmentBuilder.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace vontel::widgets {

namespace {

// User-perceived characters; a carriage return and line feed pair is one of them.
QStringList characters(const QString& text) {
    QStringList result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // The finder returns -1 once it is past the end, so an empty text gives an empty list.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        result << text.mid(start, end - start);
        start = end;
    }
    return result;
}

// A space closes the token it follows, and a newline is a token of its own: "Hi all\nyes" gives
// "Hi ", "all", "\n", "yes". A second space in a row becomes a token by itself. Joined together,
// the tokens give the text back unchanged.
QStringList splitIntoTokens(const QString& text) {
    QStringList tokens;
    QString current;
    for (const QString& character : characters(text)) {
        if (character == QLatin1String("\n")) {
            if (!current.isEmpty())
                tokens << std::exchange(current, QString());
            tokens << character;
        } else if (character == QLatin1String(" ")) {
            current += character;
            tokens << std::exchange(current, QString());
        } else {
            current += character;
        }
    }
    if (!current.isEmpty())
        tokens << current;
    return tokens;
}

// Gives each plain token a group of its own, whereas a chip's group is its correction's
// identifier.
QString freshGroupID() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// A line break becomes a segment with empty text and its flag set; paragraphs() looks at the flag,
// not at the text.
void appendTokens(const QString& text, QList<TextSegment>& segments) {
    for (const QString& token : splitIntoTokens(text)) {
        if (token == QLatin1String("\n"))
            segments.append({QUuid::createUuid(), QString(), std::nullopt, freshGroupID(), true});
        else
            segments.append({QUuid::createUuid(), token, std::nullopt, freshGroupID(), false});
    }
}

// The comparison form of one character: canonically decomposed, and for a loose search also
// without its combining marks and case-folded.
QString fold(const QString& character, bool loose) {
    // The length can change: a precomposed "É" is one unit, its strict form is two ("E" and the
    // accent), its loose form is "e". That is why foldText() keeps positions for both texts.
    QString decomposed = character.normalized(QString::NormalizationForm_D);
    if (!loose)
        return decomposed;
    QString bare;
    bare.reserve(decomposed.size());
    for (QChar unit : decomposed) {
        if (unit.category() != QChar::Mark_NonSpacing)
            bare.append(unit);
    }
    return bare.toCaseFolded();
}

// Links positions in the folded text to positions in the original. Both lists have the same
// length, and the same index means the same character.
struct FoldedText {
    QString folded;
    // Per character: where it starts in the original and in the folded text; one extra entry for the end.
    std::vector<qsizetype> originalStarts;
    std::vector<qsizetype> foldedStarts;
};

// For "né!" with precomposed letters and a strict fold, the original starts are 0, 1, 2, 3 and the
// folded starts 0, 1, 3, 4, the last entry of each being the end.
FoldedText foldText(const QString& text, bool loose) {
    FoldedText result;
    qsizetype original = 0;
    for (const QString& character : characters(text)) {
        result.originalStarts.push_back(original);
        result.foldedStarts.push_back(result.folded.size());
        result.folded += fold(character, loose);
        original += character.size();
    }
    result.originalStarts.push_back(original);
    result.foldedStarts.push_back(result.folded.size());
    return result;
}

// Ranges are half open, so 0 to 5 and 5 to 8 touch without overlapping, and an empty range
// overlaps nothing.
bool overlaps(const SegmentBuilder::Range& a, const SegmentBuilder::Range& b) {
    return a.length > 0 && b.length > 0 && a.start < b.end() && b.start < a.end();
}

} // namespace

std::optional<SegmentBuilder::Range> SegmentBuilder::find(const QString& text, const QString& phrase, bool loose) {
    if (phrase.isEmpty() || text.isEmpty())
        return std::nullopt;
    const FoldedText haystack = foldText(text, loose);
    const FoldedText needle = foldText(phrase, loose);
    // A phrase made only of combining marks folds to nothing in a loose search, and an empty
    // needle would match anywhere.
    if (needle.folded.isEmpty())
        return std::nullopt;
    const auto& starts = haystack.foldedStarts;
    for (qsizetype at = haystack.folded.indexOf(needle.folded); at != -1;
         at = haystack.folded.indexOf(needle.folded, at + 1)) {
        const qsizetype end = at + needle.folded.size();
        // Characters that fold to nothing share a boundary with their neighbour: a match starts
        // after them and ends before them.
        const auto first = std::upper_bound(starts.begin(), starts.end(), at) - 1;
        const auto last = std::lower_bound(starts.begin(), starts.end(), end);
        // Rejects a match that begins or ends inside a character and searches on from the next
        // unit. A strict search for "e" in "é" matches the first of two folded units, but 1 is not
        // a character's start, so it does not count.
        if (first < starts.begin() || *first != at || last == starts.end() || *last != end)
            continue;
        // Maps the match back: "é" in "né!" is found at folded 1 to 3, which is original 1 to 2,
        // so the range is {1, 1}.
        const qsizetype from = haystack.originalStarts[size_t(first - starts.begin())];
        const qsizetype to = haystack.originalStarts[size_t(last - starts.begin())];
        return Range{from, to - from};
    }
    return std::nullopt;
}

QList<TextSegment> SegmentBuilder::build(const QString& correctedText, const QList<Correction>& corrections) {
    QList<Correction> ordered = corrections;
    // Longer phrases choose first, so "the cat" gets its place before "cat" could take part of it.
    // The sort is stable, which leaves equally long corrections in the order they were given.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Correction& a, const Correction& b) {
        return characters(a.corrected).size() > characters(b.corrected).size();
    });

    struct Placed {
        Range range;
        const Correction* correction;
    };
    // The entries point into `ordered`, which must therefore stay unchanged until the segments are
    // built.
    std::vector<Placed> placed;
    for (const Correction& correction : ordered) {
        if (correction.corrected.isEmpty())
            continue;
        // The exact spelling is tried over the whole text before the loose search, so an exact
        // match further on wins over an earlier one that differs in case.
        std::optional<Range> range = find(correctedText, correction.corrected, false);
        if (!range)
            range = find(correctedText, correction.corrected, true);
        if (!range)
            continue;
        // A correction whose place is taken is dropped; no later occurrence is looked for.
        const bool taken = std::any_of(placed.begin(), placed.end(),
                                       [&](const Placed& other) { return overlaps(*range, other.range); });
        if (!taken)
            placed.push_back({*range, &correction});
    }
    // Placing went by length; cutting needs the order of the text. The ranges do not overlap, so
    // sorting by their starts is enough.
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.range.start < b.range.start; });

    QList<TextSegment> segments;
    qsizetype cursor = 0;
    for (const Placed& item : placed) {
        if (cursor < item.range.start)
            appendTokens(correctedText.mid(cursor, item.range.start - cursor), segments);
        const Correction& correction = *item.correction;
        // The chip shows the text as it stands in the corrected text, which after a loose match
        // may differ in case or accents from the correction.
        segments.append({QUuid::createUuid(), correctedText.mid(item.range.start, item.range.length), correction,
                         correction.id(), false});
        cursor = item.range.end();
    }
    if (cursor < correctedText.size())
        appendTokens(correctedText.mid(cursor), segments);
    return segments;
}

bool SegmentBuilder::mayBreakBetween(const QString& before, const QString& after) {
    // With nothing on one side there is no word to hold together; this also makes the first piece
    // of a paragraph free.
    if (before.isEmpty() || after.isEmpty())
        return true;
    // The two pieces are joined first, since the line breaking rules need the characters on both
    // sides of the seam.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, before + after);
    finder.setPosition(before.size());
    return finder.isAtBoundary() && finder.boundaryReasons().testFlag(QTextBoundaryFinder::BreakOpportunity);
}

FlowLayout::Join SegmentBuilder::joinOf(const QString& before, const QString& piece) {
    if (mayBreakBetween(before, piece))
        return FlowLayout::Join::free;
    // A piece without a letter or digit, such as "," or " " after a chip, hangs; "ness" after a
    // chip "good" contains letters and is kept with it.
    const bool wordless = std::none_of(piece.begin(), piece.end(), [](QChar c) { return c.isLetterOrNumber(); });
    return wordless ? FlowLayout::Join::hang : FlowLayout::Join::keep;
}

QList<SegmentParagraph> SegmentBuilder::paragraphs(const QList<TextSegment>& segments) {
    // Starts with one paragraph, so two line breaks in a row leave an empty one between them,
    // which the view shows as a blank line.
    QList<SegmentParagraph> result(1);
    for (const TextSegment& segment : segments) {
        if (segment.isLineBreak)
            result.append(SegmentParagraph());
        else
            result.last().append(segment);
    }
    return result;
}

} // namespace vontel::widgets
