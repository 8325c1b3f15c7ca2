#include "markdown/ui/blocks/BlockView.h"

#include "markdown/ui/blocks/SingleBlockView.h"
#include "markdown/ui/layout/StackLayout.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

QSizePolicy heightForWidthPolicy() {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    return policy;
}

}  // namespace

BlockView::BlockView(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_layout(new StackLayout(this)) {
    // Paints nothing itself: growing at the bottom repaints only the new strip, not what is on screen.
    setAttribute(Qt::WA_StaticContents);
    setSizePolicy(heightForWidthPolicy());
}

bool BlockView::setRenderables(const RenderableBlocks& renderables, bool force,
                               size_t unchangedBlocks) {
    // Setting the spacing invalidates a stack, even when it stays the same.
    const int spacing = int(std::lround(m_context.config.blockSpacing));
    if (m_layout->spacing() != spacing) {
        m_layout->setSpacing(spacing);
        for (QWidget* section : m_sections)
            static_cast<StackLayout*>(section->layout())->setSpacing(spacing);
        for (size_t group = 0; group < m_groups.size(); ++group)
            groupLayout(group)->setSpacing(spacing);
    }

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
    std::vector<bool> fresh;
    fresh.reserve(renderables.size() - kept);
    bool sameSequence = renderables.size() == m_rows.size();
    bool changed = !sameSequence;
    for (size_t index = kept; index < renderables.size(); ++index) {
        const MarkdownRenderable& block = renderables[index];
        const auto found = previous.constFind(block.id());
        if (found != previous.constEnd() && !reused[size_t(*found)] &&
            m_rows[size_t(*found)].kind == block.value().index()) {
            Row row = std::move(m_rows[size_t(*found)]);
            reused[size_t(*found)] = true;
            if (force || !(row.block == block)) {
                SingleBlockView::update(row.view, block);
                row.block = block;
                changed = true;
            }
            sameSequence = sameSequence && size_t(*found) == index;
            rows.push_back(std::move(row));
            fresh.push_back(false);
            continue;
        }
        sameSequence = false;
        // Made in the group it will most likely stay in, so that it is not moved at once.
        QWidget* view = SingleBlockView::create(block, m_context, groupFor(index));
        rows.push_back(Row{block.id(), block.value().index(), view, block});
        fresh.push_back(true);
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
    place(kept, fresh, kept);
    return true;
}

QWidget* BlockView::addStack(QWidget* parent) {
    auto* widget = new QWidget(parent);
    // The stack's width from the start: the views made in it take theirs from it.
    widget->resize(width(), 0);
    widget->setAttribute(Qt::WA_StaticContents);
    widget->setSizePolicy(heightForWidthPolicy());
    auto* layout = new StackLayout(widget);
    layout->setSpacing(m_layout->spacing());
    static_cast<StackLayout*>(parent->layout())->addWidget(widget);
    widget->show();
    return widget;
}

QWidget* BlockView::sectionFor(size_t group) {
    const size_t section = group / kGroupSize;
    while (m_sections.size() <= section)
        m_sections.push_back(addStack(this));
    return m_sections[section];
}

QWidget* BlockView::groupFor(size_t row) {
    const size_t group = row / kGroupSize;
    while (m_groups.size() <= group)
        m_groups.push_back(addStack(sectionFor(m_groups.size())));
    return m_groups[group];
}

StackLayout* BlockView::groupLayout(size_t group) const {
    return static_cast<StackLayout*>(m_groups[group]->layout());
}

bool BlockView::isPlaced(size_t row) const {
    const size_t group = row / kGroupSize;
    if (group >= m_groups.size())
        return false;
    const QLayoutItem* item = groupLayout(group)->itemAt(int(row % kGroupSize));
    return item != nullptr && item->widget() == m_rows[row].view;
}

void BlockView::place(size_t from, const std::vector<bool>& fresh, size_t freshFrom) {
    // A streamed answer mostly adds blocks at the end: the rows in front of the first one out of
    // place stay, and with them the heights their groups hold. The items of removed views went
    // with them.
    while (from < m_rows.size() && isPlaced(from))
        ++from;
    for (size_t group = from / kGroupSize; group < m_groups.size(); ++group) {
        StackLayout* layout = groupLayout(group);
        const int keep = group == from / kGroupSize ? int(from % kGroupSize) : 0;
        while (layout->count() > keep)
            delete layout->takeAt(layout->count() - 1);
    }
    for (size_t i = from; i < m_rows.size(); ++i) {
        QWidget* group = groupFor(i);
        QWidget* view = m_rows[i].view;
        const bool moved = view->parentWidget() != group;
        if (moved)
            view->setParent(group);
        groupLayout(i / kGroupSize)->insertWidget(int(i % kGroupSize), view);
        if (moved || (i >= freshFrom && fresh[i - freshFrom]))
            view->show();
    }
    const size_t groups = (m_rows.size() + kGroupSize - 1) / kGroupSize;
    while (m_groups.size() > groups) {
        delete m_groups.back();
        m_groups.pop_back();
    }
    const size_t sections = (groups + kGroupSize - 1) / kGroupSize;
    while (m_sections.size() > sections) {
        delete m_sections.back();
        m_sections.pop_back();
    }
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
