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
// paragraph view draws. Main thread only.
namespace ParagraphDocument {

constexpr int kFormulaObject = QTextFormat::UserObject + 1;
constexpr int kCitationObject = QTextFormat::UserObject + 2;
// A formula object's box, measured when the text is filled in.
constexpr int kFormulaWidthProperty = QTextFormat::UserProperty + 1;
constexpr int kFormulaHeightProperty = QTextFormat::UserProperty + 2;

struct Defaults {
    QFont font;
    QColor color;
};

void fill(QTextDocument& document, const AttributedString& text, std::optional<qreal> lineSpacing,
          AppAppearance appearance, const Defaults& defaults);

// The foreground colour a run is drawn with, before any fade.
QColor foreground(const TextAttributes& attributes, AppAppearance appearance, const QColor& fallback);

}  // namespace ParagraphDocument

}  // namespace vontel::markdown
