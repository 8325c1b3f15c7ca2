#include "markdown/ui/blocks/BlockView.h"

#include "markdown/ui/blocks/SingleBlockView.h"
#include "markdown/ui/layout/StackLayout.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

BlockView::BlockView(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_layout(new StackLayout(this)) {
    // Paints nothing itself: growing at the bottom repaints only the new strip, not what is on screen.
    setAttribute(Qt::WA_StaticContents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

bool BlockView::setRenderables(const std::vector<MarkdownRenderable>& renderables, bool force,
                               size_t unchangedBlocks) {
    // Setting the spacing invalidates the whole stack, even when it stays the same.
    const int spacing = int(std::lround(m_context.config.blockSpacing));
    if (m_layout->spacing() != spacing)
        m_layout->setSpacing(spacing);

    // Rows in front of `kept` stay as they are: neither compared nor moved, so a snapshot that
    // adds to the end of a long answer costs what it adds.
    const size_t kept = force ? 0 : std::min({unchangedBlocks, m_rows.size(), renderables.size()});

    QHash<QString, qsizetype> previous;
    previous.reserve(qsizetype(m_rows.size() - kept));
    for (size_t i = kept; i < m_rows.size(); ++i)
        previous.insert(m_rows[i].id, qsizetype(i));
    std::vector<bool> reused(m_rows.size(), false);

    std::vector<Row> rows;
    rows.reserve(renderables.size() - kept);
    std::vector<bool> created;
    created.reserve(renderables.size() - kept);
    bool sameSequence = renderables.size() == m_rows.size();
    bool changed = !sameSequence;
    for (size_t index = kept; index < renderables.size(); ++index) {
        const MarkdownRenderable& block = renderables[index];
        const auto found = previous.constFind(block.id());
        if (found != previous.constEnd() && !reused[size_t(*found)] &&
            m_rows[size_t(*found)].kind == block.value.index()) {
            Row row = std::move(m_rows[size_t(*found)]);
            reused[size_t(*found)] = true;
            if (force || !(row.block == block)) {
                SingleBlockView::update(row.view, block);
                row.block = block;
                changed = true;
            }
            sameSequence = sameSequence && size_t(*found) == index;
            rows.push_back(std::move(row));
            created.push_back(false);
            continue;
        }
        sameSequence = false;
        QWidget* view = SingleBlockView::create(block, m_context, this);
        rows.push_back(Row{block.id(), block.value.index(), view, block});
        created.push_back(true);
    }
    for (size_t i = kept; i < m_rows.size(); ++i) {
        if (!reused[i])
            delete m_rows[i].view;
    }
    m_rows.erase(m_rows.begin() + qsizetype(kept), m_rows.end());
    for (Row& row : rows)
        m_rows.push_back(std::move(row));
    if (sameSequence)
        return changed;
    // A streamed answer mostly adds blocks at the end: the items of the views in front of the
    // first change stay, and with them the heights they hold, so an update costs what changed
    // rather than the whole answer. The items of removed views went with them.
    int first = std::min(int(kept), m_layout->count());
    while (first < m_layout->count() && size_t(first) < m_rows.size() &&
           m_layout->itemAt(first)->widget() == m_rows[size_t(first)].view)
        ++first;
    while (m_layout->count() > first)
        delete m_layout->takeAt(m_layout->count() - 1);
    for (size_t i = size_t(first); i < m_rows.size(); ++i) {
        m_layout->insertWidget(int(i), m_rows[i].view);
        if (i >= kept && created[i - kept])
            m_rows[i].view->show();
    }
    return true;
}

QWidget* BlockView::viewAt(int index) const {
    return index >= 0 && size_t(index) < m_rows.size() ? m_rows[size_t(index)].view : nullptr;
}

QWidget* BlockView::viewForId(const QString& id) const {
    for (const Row& row : m_rows) {
        if (row.id == id)
            return row.view;
    }
    return nullptr;
}

}  // namespace vontel::markdown
