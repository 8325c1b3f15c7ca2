#include "markdown/ui/blocks/BlockView.h"

#include "markdown/ui/blocks/SingleBlockView.h"
#include "markdown/ui/layout/StackLayout.h"

#include <QHash>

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

bool BlockView::setRenderables(const std::vector<MarkdownRenderable>& renderables, bool force) {
    m_layout->setSpacing(int(std::lround(m_context.config.blockSpacing)));

    QHash<QString, qsizetype> previous;
    previous.reserve(qsizetype(m_rows.size()));
    for (size_t i = 0; i < m_rows.size(); ++i)
        previous.insert(m_rows[i].id, qsizetype(i));
    std::vector<bool> kept(m_rows.size(), false);

    std::vector<Row> rows;
    rows.reserve(renderables.size());
    std::vector<bool> created;
    created.reserve(renderables.size());
    bool sameSequence = renderables.size() == m_rows.size();
    bool changed = !sameSequence;
    for (const MarkdownRenderable& block : renderables) {
        const auto found = previous.constFind(block.id());
        if (found != previous.constEnd() && !kept[size_t(*found)] && m_rows[size_t(*found)].kind == block.value.index()) {
            Row row = std::move(m_rows[size_t(*found)]);
            kept[size_t(*found)] = true;
            if (force || !(row.block == block)) {
                SingleBlockView::update(row.view, block);
                row.block = block;
                changed = true;
            }
            sameSequence = sameSequence && size_t(*found) == rows.size();
            rows.push_back(std::move(row));
            created.push_back(false);
            continue;
        }
        sameSequence = false;
        QWidget* view = SingleBlockView::create(block, m_context, this);
        rows.push_back(Row{block.id(), block.value.index(), view, block});
        created.push_back(true);
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (!kept[i])
            delete m_rows[i].view;
    }
    m_rows = std::move(rows);
    if (sameSequence)
        return changed;
    // A streamed answer mostly adds blocks at the end: the items of the views in front of the
    // first change stay, and with them the heights they hold, so an update costs what changed
    // rather than the whole answer. The items of removed views went with them.
    int first = 0;
    while (first < m_layout->count() && size_t(first) < m_rows.size() &&
           m_layout->itemAt(first)->widget() == m_rows[size_t(first)].view)
        ++first;
    while (m_layout->count() > first)
        delete m_layout->takeAt(m_layout->count() - 1);
    for (size_t i = size_t(first); i < m_rows.size(); ++i) {
        m_layout->insertWidget(int(i), m_rows[i].view);
        if (created[i])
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
