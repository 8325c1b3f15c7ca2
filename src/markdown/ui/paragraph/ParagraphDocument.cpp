/*
 * Turns attributed text into the single block of a QTextDocument, either from scratch with fill()
 * or by adding a tail with append(). Both go through insertRuns(), which gives each run the format
 * built by charFormat() and swaps line breaks for line separators one for one, so a position in
 * the text is the same position in the document. Behind a formula or a citation,
 * takeTrailingMarks() moves the closing marks into the object's format, where the drawing code
 * finds them through trailingMarks(). Nothing about a document is remembered between calls, so
 * append() relies on its caller to pass the text the document holds now.
 */
#include "markdown/ui/paragraph/ParagraphDocument.h"

#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/ui/paragraph/CjkFonts.h"
#include "markdown/ui/paragraph/InlineFormula.h"

#include <QFontMetricsF>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace vontel::markdown {

namespace {

// The attachment part comes last because it overrides what the text part has set: a formula swaps
// the run's font for the one that places its box, while a citation keeps the text font.
QTextCharFormat charFormat(const TextAttributes& attributes, AppAppearance appearance,
                           const ParagraphDocument::Defaults& defaults) {
    QTextCharFormat format;
    QFont font = withCjkFallback(attributes.font ? *attributes.font : defaults.font);
    if (attributes.kern)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *attributes.kern);
    format.setFont(font, QTextCharFormat::FontPropertiesAll);
    format.setForeground(ParagraphDocument::foreground(attributes, appearance, defaults.color));
    if (attributes.backgroundColor)
        format.setBackground(attributes.backgroundColor->resolved(appearance));
    if (attributes.link) {
        format.setAnchor(true);
        format.setAnchorHref(attributes.link->toString());
    }
    if (attributes.underlineStyle && *attributes.underlineStyle != TextAttributes::kUnderlineStyleNone) {
        format.setUnderlineStyle((*attributes.underlineStyle & TextAttributes::kUnderlinePatternDot) != 0
                                     ? QTextCharFormat::DotLine
                                     : QTextCharFormat::SingleUnderline);
        if (attributes.underlineColor)
            format.setUnderlineColor(attributes.underlineColor->resolved(appearance));
    }
    if (attributes.strikethroughStyle && *attributes.strikethroughStyle != 0)
        format.setFontStrikeOut(true);
    if (attributes.baselineOffset && *attributes.baselineOffset != 0) {
        // The offset is a length, but Qt wants a percentage of the font size: 5 on a font of size
        // 20 gives 25. A font set in points reports a pixel size of -1, so its point size is used
        // instead.
        const qreal size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
        if (size > 0)
            format.setBaselineOffset(*attributes.baselineOffset / size * 100);
    }
    if (attributes.attachment) {
        // An attachment that is not a citation is taken for a formula; ParagraphView::spokenText()
        // makes the same split.
        if (dynamic_cast<const InlineCitationAttachment*>(attributes.attachment.get()) != nullptr) {
            format.setObjectType(ParagraphDocument::kCitationObject);
            format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        } else {
            const InlineFormula formula = InlineFormula::decode(*attributes.attachment, appearance == AppAppearance::dark);
            const InlineFormula::Placement placement =
                InlineFormula::place(FormulaTypesetter::shared()->measure(formula.latex, formula.fontSize));
            format.setObjectType(ParagraphDocument::kFormulaObject);
            format.setFont(placement.alignmentFont, QTextCharFormat::FontPropertiesAll);
            format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            // The box is stored with the format, so the layout can ask for its size repeatedly
            // without typesetting the formula again.
            format.setProperty(ParagraphDocument::kFormulaWidthProperty, placement.width);
            format.setProperty(ParagraphDocument::kFormulaHeightProperty, placement.height);
        }
    }
    return format;
}

// Hands the closing marks that follow an inline object at `end` to the object; returns how many.
qsizetype takeTrailingMarks(QTextCharFormat& object, const AttributedString& text, qsizetype end,
                            AppAppearance appearance, const ParagraphDocument::Defaults& defaults) {
    const QString& string = text.string();
    QList<ParagraphDocument::TrailingMark> marks;
    qsizetype count = 0;
    while (count < ParagraphDocument::kMaxTrailingMarks && end + count < string.size() &&
           ParagraphDocument::isClosingMark(string.at(end + count))) {
        const qsizetype position = end + count;
        const QTextCharFormat format = charFormat(text.attributesAt(position), appearance, defaults);
        const QFont font = format.font();
        const QColor color = format.foreground().color();
        // Neighbouring marks of one font and colour share an entry: "）。" in a single style gives
        // one entry of two characters, and a change of colour between them gives two entries.
        if (marks.isEmpty() || marks.last().font != font || marks.last().color != color)
            marks.append({QString(), font, color, 0});
        marks.last().text.append(string.at(position));
        ++count;
    }
    // Without marks the properties stay unset; they then read as an empty list and a width of 0.
    if (count == 0)
        return 0;
    qreal width = 0;
    for (ParagraphDocument::TrailingMark& mark : marks) {
        mark.advance = QFontMetricsF(mark.font).horizontalAdvance(mark.text);
        width += mark.advance;
    }
    object.setProperty(ParagraphDocument::kTrailingMarksProperty, QVariant::fromValue(marks));
    object.setProperty(ParagraphDocument::kTrailingWidthProperty, width);
    return count;
}

// Writes the text's runs from `from` on at the cursor.
void insertRuns(QTextCursor& cursor, const AttributedString& text, qsizetype from, AppAppearance appearance,
                const ParagraphDocument::Defaults& defaults) {
    const QString& string = text.string();
    // Marks drawn by the object before them stay in the document, as zero-width spaces, up to here.
    qsizetype takenUntil = 0;
    for (const AttributedString::Run& run : text.runs()) {
        const qsizetype start = std::max(run.start, from);
        const qsizetype end = run.start + run.length;
        // Runs that end at or before `from` are skipped, and the run that straddles it is cut down
        // to its new part.
        if (start >= end)
            continue;
        QString piece = string.mid(start, end - start);
        // A line feed would start a new block and shift every later position.
        piece.replace(QLatin1Char('\n'), QChar::LineSeparator);
        piece.replace(QLatin1Char('\r'), QChar::LineSeparator);
        // Example: a formula at 5 followed by "。" at 6 sets takenUntil to 7, so the next run,
        // starting at 6, has its first character replaced. One character stands in for one, which
        // keeps later positions unchanged. The marks may spread over several runs, so takenUntil
        // outlives a single pass of the loop.
        for (qsizetype i = 0; i < piece.size() && start + i < takenUntil; ++i)
            piece[i] = QChar(0x200B);
        QTextCharFormat format = charFormat(run.attributes(), appearance, defaults);
        // The marks have to be in the format before insertText() stores it with the object's
        // character.
        if (format.objectType() == ParagraphDocument::kFormulaObject ||
            format.objectType() == ParagraphDocument::kCitationObject)
            takenUntil = end + takeTrailingMarks(format, text, end, appearance, defaults);
        cursor.insertText(piece, format);
    }
}

}  // namespace

QList<ParagraphDocument::TrailingMark> ParagraphDocument::trailingMarks(const QTextFormat& object) {
    return object.property(kTrailingMarksProperty).value<QList<TrailingMark>>();
}

bool ParagraphDocument::isClosingMark(QChar character) {
    static const QString marks = QStringLiteral(".,:;!?%\"'。，、．：；！？％｡､");
    const QChar::Category category = character.category();
    // The categories cover brackets such as "）" and closing quotes such as "”"; the list adds the
    // marks they leave out, straight quotes among them.
    return category == QChar::Punctuation_Close || category == QChar::Punctuation_FinalQuote || marks.contains(character);
}

QColor ParagraphDocument::foreground(const TextAttributes& attributes, AppAppearance appearance,
                                     const QColor& fallback) {
    return attributes.foregroundColor ? attributes.foregroundColor->resolved(appearance) : fallback;
}

void ParagraphDocument::fill(QTextDocument& document, const AttributedString& text, std::optional<qreal> lineSpacing,
                             AppAppearance appearance, const Defaults& defaults) {
    document.clear();
    QTextCursor cursor(&document);
    // The edit block makes the layout hear of one change instead of one for each run.
    cursor.beginEditBlock();
    QTextBlockFormat block;
    block.setAlignment(Qt::AlignLeft);
    if (lineSpacing)
        block.setLineHeight(*lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    insertRuns(cursor, text, 0, appearance, defaults);
    cursor.endEditBlock();
}

bool ParagraphDocument::append(QTextDocument& document, const AttributedString& shown, const AttributedString& text,
                               AppAppearance appearance, const Defaults& defaults) {
    const qsizetype from = shown.length();
    const QList<AttributedString::Run>& before = shown.runs();
    const QList<AttributedString::Run>& after = text.runs();
    // An empty `shown` has no last run to compare below, and a text that is not longer has nothing
    // to add.
    if (from == 0 || text.length() <= from || after.size() < before.size() || !text.string().startsWith(shown.string()))
        return false;
    const qsizetype last = before.size() - 1;
    for (qsizetype i = 0; i < last; ++i) {
        if (!(before[i] == after[i]))
            return false;
    }
    // The last shown run may have grown, as from "Hel" to "Hello", but it must keep its start and
    // its style. An attachment there is refused, because its format would have to take up the
    // marks that now follow it.
    const AttributedString::Run& joined = after[last];
    if (joined.start != before[last].start || joined.length < before[last].length ||
        joined.attributes().attachment != nullptr || !(joined.attributes() == before[last].attributes()))
        return false;
    // An inline object draws the closing marks right after it, and the new text may add to them.
    qsizetype marks = from;
    // Example: the shown text ends in a formula and "。", and the new text goes on with "）". fill()
    // would give the object both marks, so the walk back over "。" meets the attachment and
    // append() declines.
    while (marks > 0 && isClosingMark(shown.string().at(marks - 1)))
        --marks;
    if (marks > 0 && shown.attributesAt(marks - 1).attachment != nullptr)
        return false;
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    insertRuns(cursor, text, from, appearance, defaults);
    cursor.endEditBlock();
    return true;
}

}  // namespace vontel::markdown
