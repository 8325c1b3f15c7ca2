#pragma once

#include "markdown/models/MarkdownRenderConfig.h"
#include "markdown/models/MarkdownRenderable.h"
#include "markdown/parser/LaTexPreProcessor.h"
#include "markdown/parser/MarkdownFormatter.h"
#include "markdown/parser/MarkdownNode.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace vontel::markdown {

// The blocks of one streamed answer, snapshot after snapshot: both LaTeX passes with all three
// rules, the parse and block conversion, each snapshot's result the same as that of its whole
// text. A streamed answer changes only at its end, so the top-level blocks that a later block has
// closed are kept, converted once, and only the text from the first block that can still change
// is processed again. Where what follows could reach back into the kept blocks (a reference
// definition, a table past its cell budget, a formula or code still open, a block that may go
// on), the text is processed whole. One per reading; a thread at a time.
class StreamedConversion {
public:
    StreamedConversion(const LaTexPreProcessor& preprocessor, const MarkdownRenderConfig& config);

    // A snapshot that does not continue the previous one is converted afresh. Its first
    // `unchangedPrefix` characters are known to be the previous snapshot's: where that covers the
    // kept blocks, they are not compared again, which would read the whole answer each time.
    RenderableDocument convert(const QString& snapshot, qsizetype unchangedPrefix = 0);
    // How many leading blocks of the last document are known to equal the previous document's.
    size_t keptBlocks() const { return m_kept; }
    // How many characters the last snapshot had processed again: all of it when it was converted
    // whole.
    qsizetype processedLength() const { return m_processed; }

private:
    // The part of the first block after the kept ones that is kept too, and how the text after it
    // is read as that block's rest.
    struct Partial {
        MarkdownNodeKind kind = MarkdownNodeKind::other;
        // Where the text read again starts, and what goes before it: a table's head and
        // delimiter row, a fence's opening line.
        qsizetype split = 0;
        QString context;
        int contextLines = 0;
        // The block as far as it is kept, and the index of its first child read again.
        std::vector<MarkdownRenderable> kept;
        int keptChildren = 0;
        std::optional<MarkdownFormatter::PrintedTable> printed;
        // What the limits counted over the block's kept part.
        qsizetype opens = 0;
        qsizetype closes = 0;
        qsizetype emphasis = 0;
        qsizetype tags = 0;
        qsizetype cells = 0;
        qsizetype widest = 0;
    };

    RenderableDocument whole(const QString& text);
    QString preprocess(QStringView text) const;
    MarkdownNode parseAfterDefinitions(const QString& preprocessed) const;
    void restart();
    void settle(QStringView tail, const std::vector<qsizetype>& freshStarts, const QString& preprocessedTail,
                const MarkdownNode& document, const std::vector<MarkdownRenderable>& tailBlocks);
    std::optional<RenderableDocument> convertRest(const QString& snapshot);
    void keepWithin(QStringView live, qsizetype liveStart, const QString& context, int contextLines,
                    const MarkdownNode& document, const MarkdownRenderable& block);
    std::optional<MarkdownRenderable> joined(const Partial& partial, const MarkdownRenderable& rest,
                                             const MarkdownNode& restNode) const;
    bool keptMayUse(QStringView text, qsizetype open) const;

    const LaTexPreProcessor& m_preprocessor;
    const MarkdownRenderConfig m_config;
    // The last snapshot, and how much of it the kept blocks are: text that ends in a blank line,
    // before a line that started a top-level block.
    QString m_text;
    qsizetype m_settledEnd = 0;
    RenderableBlocks m_settledBlocks;
    int m_settledNodes = 0;
    // What the table cell limit and the display passes counted over the kept text.
    qsizetype m_settledCells = 0;
    qsizetype m_settledWidest = 0;
    qsizetype m_settledFormulaMarks = 0;
    // Places where the text after them was found to reach back: the passes read it with the
    // text before.
    std::vector<qsizetype> m_rejected;
    // Whether the last document began with the kept blocks: one of the whole text may differ from
    // them anywhere (a definition makes a link of an early reference).
    bool m_keptLastShown = false;
    size_t m_kept = 0;
    qsizetype m_processed = 0;
    std::optional<Partial> m_partial;
    // The kept text's parts that may define, processed: read before the rest, their blocks left out.
    QString m_definitions;
    int m_definitionNodes = 0;
    int m_definitionLines = 0;
    // The bracketed texts of the kept text, as labels are matched; whether one is beyond ASCII.
    QSet<QString> m_keptLabels;
    bool m_keptOtherLabels = false;
};

}  // namespace vontel::markdown
