#pragma once

#include "markdown/models/MarkdownRenderable.h"
#include "markdown/ui/MarkdownContext.h"

#include <QWidget>

#include <vector>

namespace vontel::markdown {

class StackLayout;

// The block dispatcher: a vertical stack of block views, config.blockSpacing apart, one per
// block in document order. Views are kept by the block's positional identifier: a block whose
// identifier survives an update keeps its view (and the view's state, such as running fades)
// and is refreshed only when its content changed; new identifiers add views, vanished ones
// remove theirs. The views stand in groups of kGroupSize, each a stack of its own, and the
// groups in sections of kGroupSize groups inside the stack of sections, so that a block that
// changes at the end of a long answer lays out its group, its section's groups and the sections:
// some square root of the blocks, never all of them. Main thread only.
class BlockView : public QWidget {
    Q_OBJECT

public:
    explicit BlockView(const MarkdownContext& context, QWidget* parent = nullptr);

    // force refreshes every view, changed or not (after a change of configuration). The first
    // unchangedBlocks blocks are known to equal those shown and keep their views without being
    // compared. True when a block changed, came or went.
    bool setRenderables(const RenderableBlocks& renderables, bool force = false,
                        size_t unchangedBlocks = 0);

    static constexpr size_t kGroupSize = 16;

    int blockCount() const { return int(m_rows.size()); }
    QWidget* viewAt(int index) const;
    QWidget* viewForId(const QString& id) const;

private:
    struct Row {
        QString id;
        size_t kind = 0;
        QWidget* view = nullptr;
        MarkdownRenderable block;
    };

    // The group that holds the row at an index, made when it is first needed.
    QWidget* groupFor(size_t row);
    // The section that holds the group at an index, made when it is first needed.
    QWidget* sectionFor(size_t group);
    // A stack of the blocks' width inside a parent, shown.
    QWidget* addStack(QWidget* parent);
    StackLayout* groupLayout(size_t group) const;
    bool isPlaced(size_t row) const;
    // Puts the rows from `from` on into their groups at their places; fresh[i - freshFrom] says
    // that row i has a new view, not shown yet.
    void place(size_t from, const std::vector<bool>& fresh, size_t freshFrom);

    const MarkdownContext& m_context;
    StackLayout* m_layout;
    std::vector<QWidget*> m_sections;
    std::vector<QWidget*> m_groups;
    std::vector<Row> m_rows;
};

}  // namespace vontel::markdown
