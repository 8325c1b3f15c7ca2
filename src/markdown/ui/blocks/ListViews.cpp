#include "markdown/ui/blocks/ListViews.h"

#include "markdown/style/ColorTokens.h"
#include "markdown/ui/InsertionFade.h"
#include "markdown/ui/blocks/BlockView.h"
#include "markdown/ui/layout/ListRowLayout.h"
#include "markdown/ui/layout/StackLayout.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "markdown/utilities/MarkdownStrings.h"
#include "platform/Appearance.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace vontel::markdown {

namespace {

constexpr int kCircleSize = 4;
constexpr int kBoxSize = 12;
constexpr qreal kBoxCornerRadius = 2.5;
constexpr qreal kStrokeWidth = 1.2;

AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

// Where a row's marker or content has its first line.
FirstLine rowGuide(QWidget* view, int width, int height) {
    if (const auto* marker = qobject_cast<ListMarkerView*>(view))
        return {height * 0.5, marker->baseline()};
    return SingleBlockView::firstLine(view, width, height);
}

}  // namespace

ListMarkerView::ListMarkerView(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_fade(new InsertionFade(this, context)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ListMarkerView::setNumber(int number) {
    const QString text = QString::number(number) + QLatin1Char('.');
    if (m_kind == Kind::number && text == m_text)
        return;
    m_kind = Kind::number;
    m_text = text;
    updateGeometry();
    update();
}

void ListMarkerView::setBullet(Kind kind) {
    if (m_kind == kind && m_text.isEmpty())
        return;
    m_kind = kind;
    m_text.clear();
    updateGeometry();
    update();
}

QFont ListMarkerView::font() const {
    const TextFonts& fonts = m_context.config.orderedListStyle.textFonts;
    QFont font = fonts.bold ? *fonts.bold : fonts.normal;
    if (fonts.preferredLetterSpacing)
        font.setLetterSpacing(QFont::AbsoluteSpacing, *fonts.preferredLetterSpacing);
    return font;
}

std::optional<qreal> ListMarkerView::baseline() const {
    if (m_kind != Kind::number)
        return std::nullopt;
    return QFontMetricsF(font()).ascent();
}

QSize ListMarkerView::sizeHint() const {
    switch (m_kind) {
    case Kind::number: {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(m_text))),
                int(std::ceil(metrics.ascent() + metrics.descent() + metrics.leading()))};
    }
    case Kind::filledCircle:
    case Kind::hollowCircle:
        return {kCircleSize, kCircleSize};
    case Kind::checkedBox:
    case Kind::uncheckedBox:
        return {kBoxSize, kBoxSize};
    }
    return {};
}

void ListMarkerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_fade->opacity());
    const AppAppearance appearance = currentAppearance();
    const QRectF box = QRectF(rect());
    if (m_kind == Kind::number) {
        painter.setFont(font());
        painter.setPen(m_context.config.orderedListStyle.textColor.resolved(appearance));
        painter.drawText(QPointF(0, *baseline()), m_text);
        return;
    }
    const QColor color = ColorTokens::foregroundPrimary450().resolved(appearance);
    switch (m_kind) {
    case Kind::filledCircle:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(box);
        break;
    case Kind::hollowCircle:
        painter.setPen(QPen(color, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        break;
    case Kind::uncheckedBox:
        painter.setPen(QPen(color, kStrokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(kStrokeWidth / 2, kStrokeWidth / 2, -kStrokeWidth / 2, -kStrokeWidth / 2),
                                kBoxCornerRadius, kBoxCornerRadius);
        break;
    case Kind::checkedBox: {
        // A filled box with the check mark cut out of it.
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), kBoxCornerRadius, kBoxCornerRadius);
        QPainterPath check;
        const qreal s = width();
        check.moveTo(s * 0.26, s * 0.52);
        check.lineTo(s * 0.43, s * 0.69);
        check.lineTo(s * 0.75, s * 0.33);
        QPainterPathStroker stroker;
        stroker.setWidth(s * 0.14);
        stroker.setCapStyle(Qt::RoundCap);
        stroker.setJoinStyle(Qt::RoundJoin);
        painter.fillPath(box.subtracted(stroker.createStroke(check)), color);
        break;
    }
    case Kind::number:
        break;
    }
}

QString markdownListAccessibilityLabel(const QString& text, int index, int length) {
    return MarkdownStrings::listItemDescription(MarkdownStrings::listDescription(length), index + 1, text);
}

ListBlockView::ListBlockView(Kind kind, const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_kind(kind), m_context(context), m_layout(new StackLayout(this)) {
    m_layout->setSpacing(kRowSpacing);
    // Paints nothing itself: growing at the bottom repaints only the new strip, not what is on screen.
    setAttribute(Qt::WA_StaticContents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

ListBlockView::~ListBlockView() = default;

ListBlockView::Row ListBlockView::makeRow() {
    Row row;
    row.row = new QWidget(this);
    // The width the stack gives it from the start: its content is made at it, and showing the row
    // lays it out at once.
    row.row->resize(innerWidth(), 0);
    row.row->setAttribute(Qt::WA_StaticContents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row.row->setSizePolicy(policy);
    const bool ordered = m_kind == Kind::ordered;
    row.layout = new ListRowLayout(row.row, ordered ? kOrderedMarkerSpacing : kUnorderedMarkerSpacing,
                                   ordered ? std::nullopt : std::optional<int>(kBulletColumnWidth), rowGuide);
    row.marker = new ListMarkerView(m_context, row.row);
    row.layout->setMarker(row.marker);
    row.marker->show();
    return row;
}

void ListBlockView::updateRow(Row& row, int index, const MarkdownListItem& item, int count) {
    if (m_kind == Kind::ordered) {
        // The render model carries no start number: lists count from 1.
        row.marker->setNumber(index + 1);
    } else if (item.checkbox) {
        row.marker->setBullet(*item.checkbox == MarkdownListItem::Checkbox::checked ? ListMarkerView::Kind::checkedBox
                                                                                    : ListMarkerView::Kind::uncheckedBox);
    } else {
        row.marker->setBullet(m_nestedLevel % 2 == 0 ? ListMarkerView::Kind::filledCircle
                                                     : ListMarkerView::Kind::hollowCircle);
    }

    if (item.children.empty()) {
        delete row.layout->setContent(nullptr);
        row.first = nullptr;
        row.firstBlock.reset();
    } else {
        const MarkdownRenderable& first = item.children.front();
        if (row.first != nullptr && row.firstBlock && row.firstBlock->value().index() == first.value().index()) {
            if (!(*row.firstBlock == first))
                SingleBlockView::update(row.first, first);
        } else {
            row.first = SingleBlockView::create(first, m_context, row.row);
            delete row.layout->setContent(row.first);
            row.first->show();
        }
        row.firstBlock = first;
        if (const auto* paragraph = first.as<MarkdownRenderable::Paragraph>()) {
            QString label = markdownListAccessibilityLabel(ParagraphView::spokenText(paragraph->content), index, count);
            if (m_kind == Kind::unordered && item.checkbox) {
                label += QStringLiteral(", ") + (*item.checkbox == MarkdownListItem::Checkbox::checked
                                                     ? MarkdownStrings::taskListItemChecked()
                                                     : MarkdownStrings::taskListItemUnchecked());
            }
            static_cast<ParagraphView*>(row.first)->setAccessibilityLabelOverride(label);
        }
    }

    if (item.children.size() >= 2) {
        if (row.rest == nullptr) {
            row.rest = new BlockView(m_context, this);
            row.rest->resize(innerWidth(), 0);
        }
        row.rest->setRenderables(std::vector<MarkdownRenderable>(item.children.begin() + 1, item.children.end()));
    } else if (row.rest != nullptr) {
        delete row.rest;
        row.rest = nullptr;
    }
}

void ListBlockView::setItems(const ListItems& items, int nestedLevel) {
    if (m_kind == Kind::unordered) {
        m_nestedLevel = nestedLevel;
        m_layout->setContentsMargins(kIndentPerLevel * nestedLevel, 0, 0, 0);
    }
    while (m_rows.size() > items.size()) {
        delete m_rows.back().row;
        delete m_rows.back().rest;
        m_rows.pop_back();
    }
    const int count = int(items.size());
    for (int i = 0; i < count; ++i) {
        if (size_t(i) == m_rows.size())
            m_rows.push_back(makeRow());
        updateRow(m_rows[size_t(i)], i, items[size_t(i)], count);
    }
    relayout();
}

int ListBlockView::innerWidth() const {
    const QMargins margins = m_layout->contentsMargins();
    return std::max(0, width() - margins.left() - margins.right());
}

void ListBlockView::relayout() {
    std::vector<QWidget*> sequence;
    for (const Row& row : m_rows) {
        sequence.push_back(row.row);
        if (row.rest != nullptr)
            sequence.push_back(row.rest);
    }
    bool same = int(sequence.size()) == m_layout->count();
    for (size_t i = 0; same && i < sequence.size(); ++i)
        same = m_layout->itemAt(int(i))->widget() == sequence[i];
    if (same)
        return;
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    for (size_t i = 0; i < sequence.size(); ++i) {
        m_layout->insertWidget(int(i), sequence[i]);
        if (sequence[i]->isHidden())
            sequence[i]->show();
    }
}

ListMarkerView* ListBlockView::markerAt(int row) const {
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].marker : nullptr;
}

QWidget* ListBlockView::firstBlockAt(int row) const {
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].first : nullptr;
}

BlockView* ListBlockView::remainingBlocksAt(int row) const {
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)].rest : nullptr;
}

FirstLine ListBlockView::firstRowLine() const {
    if (m_rows.empty())
        return {height() * 0.5, std::nullopt};
    return m_rows.front().layout->place(QRect(0, 0, std::max(0, width() - m_layout->contentsMargins().left()), 0)).firstLine;
}

qreal ListBlockView::firstLineCenter() const {
    return firstRowLine().center;
}

std::optional<qreal> ListBlockView::firstBaseline() const {
    return firstRowLine().baseline;
}

}  // namespace vontel::markdown
