#pragma once

#include "markdown/models/AttributedString.h"
#include "markdown/utilities/AppAppearance.h"

#include <QColor>
#include <QFont>
#include <QTextFormat>

#include <optional>

class QTextDocument;

namespace vontel::markdown {

// Writes attributed text into a QTextDocument of one block: each run becomes a character format
// (colours resolved for one appearance), line feeds become line separators so that positions in
// the document are positions in the text, and attachments become inline objects that the
// paragraph view draws. The line breaker may end a line after any inline object, so closing
// marks right after a formula or a citation (。，）. and the like) are drawn by that object and stand
// in the document as zero-width spaces: no line can start with them. Main thread only.
namespace ParagraphDocument {

constexpr int kFormulaObject = QTextFormat::UserObject + 1;
constexpr int kCitationObject = QTextFormat::UserObject + 2;
// A formula object's box, measured when the text is filled in.
constexpr int kFormulaWidthProperty = QTextFormat::UserProperty + 1;
constexpr int kFormulaHeightProperty = QTextFormat::UserProperty + 2;
// The closing marks an inline object draws after itself, and their total advance.
constexpr int kTrailingMarksProperty = QTextFormat::UserProperty + 3;
constexpr int kTrailingWidthProperty = QTextFormat::UserProperty + 4;
// Enough for "）。" or "”)." after an object; a longer run is left to wrap as text, since the
// object they join cannot break.
constexpr qsizetype kMaxTrailingMarks = 4;

// Marks of one style, drawn one after the other.
struct TrailingMark {
    QString text;
    QFont font;
    QColor color;
    qreal advance = 0;
    bool operator==(const TrailingMark& other) const = default;
};

struct Defaults {
    QFont font;
    QColor color;
    bool operator==(const Defaults& other) const = default;
};

void fill(QTextDocument& document, const AttributedString& text, std::optional<qreal> lineSpacing,
          AppAppearance appearance, const Defaults& defaults);
// Adds to a document filled with `shown` what `text` has beyond it, when that leaves the document
// as fill() with `text` would: `shown` is a prefix of `text` in characters and runs (its last run
// may go on), and no inline object ends at the join. Returns false, the document untouched, otherwise.
bool append(QTextDocument& document, const AttributedString& shown, const AttributedString& text,
            AppAppearance appearance, const Defaults& defaults);

QList<TrailingMark> trailingMarks(const QTextFormat& object);

// Whether a line may not start with the character: closing brackets and quotes, and the marks
// that end a clause or a sentence, Chinese and Latin.
bool isClosingMark(QChar character);

// The foreground colour a run is drawn with, before any fade.
QColor foreground(const TextAttributes& attributes, AppAppearance appearance, const QColor& fallback);

}  // namespace ParagraphDocument

}  // namespace vontel::markdown
