/*
 * Draws block quotes as a tree of widgets, one QuoteLevelView per level or text leaf, and thematic
 * breaks as a single line. setItem walks the quote recursively and updates the existing children
 * by index, creating or deleting only at the end of the list. A level holds either a ParagraphView
 * or child levels, so a change of kind clears it first. The first-line queries descend through the
 * first child and add each level's y(), so they depend on the layout having placed the children.
 */
#include "markdown/ui/blocks/BlockQuoteView.h"

#include "markdown/style/ColorTokens.h"
#include "markdown/ui/InsertionFade.h"
#include "markdown/ui/layout/StackLayout.h"
#include "markdown/ui/paragraph/ParagraphView.h"
#include "platform/Appearance.h"

#include <QPainter>

namespace vontel::markdown {

namespace {

// Asked at paint time, so the next repaint after a switch uses the new colours.
AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

AttributedString quoteText(const QString& text, const MarkdownTextStyle& style) {
    TextAttributes attributes;
    attributes.font = style.textFonts.normal;
    attributes.kern = style.textFonts.preferredLetterSpacing;
    attributes.foregroundColor = style.textColor;
    return AttributedString(text, attributes);
}

// Zero or negative extra spacing becomes no value: 4 stays 4, while 0 gives std::nullopt.
std::optional<qreal> quoteLineSpacing(const MarkdownTextStyle& style) {
    const qreal extra = style.textFonts.extraLineSpacing();
    return extra > 0 ? std::optional<qreal>(extra) : std::nullopt;
}

bool isEmptyLevel(const BlockQuoteType& item) {
    return item.kind() == BlockQuoteType::Case::nested && item.children().empty();
}

}  // namespace

QuoteLevelView::QuoteLevelView(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_context(context), m_layout(new StackLayout(this)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Deleting a layout item does not delete its widget, so items and widgets are removed separately,
// items first. Both m_children and m_text end up empty, which setItem relies on to build anew.
void QuoteLevelView::clear() {
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    for (QuoteLevelView* child : m_children)
        delete child;
    m_children.clear();
    delete m_text;
    m_text = nullptr;
}

void QuoteLevelView::setItem(const BlockQuoteType& item) {
    // m_item starts as an empty nested level, so without m_built a first item equal to it would
    // return here before the margins are set.
    if (m_built && item == m_item)
        return;
    // The same kind keeps its widgets and only refills them.
    if (!m_built || item.kind() != m_item.kind())
        clear();
    m_built = true;
    m_item = item;

    if (item.kind() == BlockQuoteType::Case::text) {
        // The leaf's own padding plus the quote text's.
        m_layout->setContentsMargins(0, kLevelPadding + kTextPadding, 0, kLevelPadding + kTextPadding);
        if (m_text == nullptr) {
            m_text = new ParagraphView(&m_context, this);
            m_layout->addWidget(m_text);
            m_text->show();
        }
        const MarkdownTextStyle& style = m_context.config.blockQuoteStyle;
        m_text->setParagraphContents(quoteText(item.textValue(), style), quoteLineSpacing(style), false);
        update();
        return;
    }

    // Children start at 3 + 8 = 11 points, clear of the bar.
    m_layout->setContentsMargins(kBarWidth + kBarSpacing, kLevelPadding, 0, kLevelPadding);
    m_layout->setSpacing(kChildSpacing);
    const std::vector<BlockQuoteType>& children = item.children();
    // A deleted child widget takes its layout item with it, so layout index and m_children index
    // stay the same, as the alignment step below needs.
    while (m_children.size() > children.size()) {
        delete m_children.back();
        m_children.pop_back();
    }
    for (size_t i = 0; i < children.size(); ++i) {
        // Going from two children to four updates 0 and 1 and appends 2 and 3.
        if (i == m_children.size()) {
            auto* child = new QuoteLevelView(m_context, this);
            m_children.push_back(child);
            m_layout->addWidget(child);
            child->show();
        }
        // An unchanged child returns at once, so work goes only into the branches that differ.
        m_children[i]->setItem(children[i]);
        // An empty level is only as wide as its bar and spacing and sits in the middle.
        m_layout->itemAt(int(i))->setAlignment(isEmptyLevel(children[i]) ? Qt::AlignHCenter : Qt::Alignment());
    }
    // Setting an item's alignment does not make the layout compute again, so it is told to here.
    m_layout->invalidate();
    update();
}

QuoteLevelView* QuoteLevelView::childAt(int index) const {
    // The sign is tested before the cast, as a negative index would turn into a huge size_t.
    return index >= 0 && size_t(index) < m_children.size() ? m_children[size_t(index)] : nullptr;
}

QSize QuoteLevelView::sizeHint() const {
    // With no children there is nothing to measure: the size is 11 by 8, the bar with its spacing
    // and the padding above and below.
    if (isEmptyLevel(m_item))
        return {kBarWidth + kBarSpacing, 2 * kLevelPadding};
    return QWidget::sizeHint();
}

// Offsets add up on the way out: a baseline at 13 in a paragraph is 21 in its leaf (8 of padding)
// and 25 in the level around it (4 more). Only the first child is asked, so an empty first level
// gives no value even when text follows.
std::optional<qreal> QuoteLevelView::firstBaseline() const {
    if (m_text != nullptr)
        return m_text->y() + *m_text->firstLine(m_text->width()).baseline;
    if (!m_children.empty()) {
        const std::optional<qreal> baseline = m_children.front()->firstBaseline();
        return baseline ? std::optional<qreal>(m_children.front()->y() + *baseline) : std::nullopt;
    }
    return std::nullopt;
}

qreal QuoteLevelView::firstLineCenter() const {
    if (m_text != nullptr)
        return m_text->y() + m_text->firstLineCenter();
    if (!m_children.empty())
        return m_children.front()->y() + m_children.front()->firstLineCenter();
    // An empty level has no line, so its middle stands in, 4 for a height of 8.
    return height() * 0.5;
}

void QuoteLevelView::paintEvent(QPaintEvent*) {
    if (!showsBar())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorTokens::strokeMuted300().resolved(currentAppearance()));
    // Corners of 8 points on a 3-point bar: fully rounded ends.
    const qreal radius = kBarWidth / 2.0;
    // The bar spans the full height, padding included, so it runs unbroken beside all the
    // children.
    painter.drawRoundedRect(QRectF(0, 0, kBarWidth, height()), radius, radius);
}

ThematicBreakView::ThematicBreakView(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent), m_fade(new InsertionFade(this, context)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
}

void ThematicBreakView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Must come before the fill, since opacity applies only to what is painted after it.
    painter.setOpacity(m_fade->opacity());
    // The line covers 9.5 to 10.5 of the 20 points, centred on the middle of the view.
    painter.fillRect(QRectF(0, kHeight / 2.0 - 0.5, width(), 1), ColorTokens::strokeDefault300().resolved(currentAppearance()));
}

}  // namespace vontel::markdown
