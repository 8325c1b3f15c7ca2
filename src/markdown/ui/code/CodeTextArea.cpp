/*
 * Lays out code as one unwrapped QTextLayout per line, paints it and scrolls it sideways. New
 * code, a new highlight and a change of appearance all go through relayout, which cuts the formats
 * at line breaks, keeps unchanged line layouts, and then refreshes the height, the scroll bar and
 * the picture. Painting and the size hints read those stored lines, so they must be rebuilt before
 * a size is asked for. The scroll bar's value is the only sideways offset: wheel, Left and Right
 * keys and setScrollOffset write to it, and painting reads it.
 */
#include "markdown/ui/code/CodeTextArea.h"

#include "markdown/style/Typography.h"
#include "markdown/ui/InsertionFade.h"
#include "markdown/ui/layout/SidewaysWheel.h"
#include "markdown/utilities/MarkdownStrings.h"
#include "platform/Appearance.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vontel::markdown {

namespace {

constexpr int kScrollBarHeight = 6;
constexpr int kScrollBarGap = 5;  // between the last line and the bar, inside the bottom padding
constexpr int kTabWidthInSpaces = 4;
// The 6px height here has to agree with kScrollBarHeight, which sets the bar's geometry.
constexpr const char* kScrollBarStyle =
    "QScrollBar:horizontal { background: transparent; height: 6px; margin: 0; }"
    "QScrollBar::handle:horizontal { background: rgba(128, 128, 128, 140); border-radius: 3px; min-width: 24px; }"
    "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }"
    "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: transparent; }";

AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

// An invalid colour sets no foreground, so the run is drawn with the painter's pen, which
// paintEvent sets to the plain colour.
QTextCharFormat formatOf(const HighlightRun& run) {
    QTextCharFormat format;
    if (run.color.isValid())
        format.setForeground(run.color);
    if (run.background)
        format.setBackground(*run.background);
    if (run.bold)
        format.setFontWeight(QFont::Bold);
    if (run.italic)
        format.setFontItalic(true);
    if (run.underline)
        format.setFontUnderline(true);
    return format;
}

// The code to a screen reader: read-only text named by its first line, so each block is told
// apart by more than its Copy button.
class CodeAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit CodeAccessible(CodeTextArea* area) : QAccessibleWidget(area, QAccessible::EditableText) {}

    CodeTextArea* area() const { return static_cast<CodeTextArea*>(widget()); }

    // The cast picks the text interface's own base part of the object; a bare `this` would be a
    // wrong pointer under the two base classes.
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return MarkdownStrings::codeBlockName(area()->code());
        if (t == QAccessible::Value)
            return area()->shownText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.focusable = true;
        return s;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return area()->caretOffset(); }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString all = area()->shownText();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        // A negative end means up to the end of the text. An end before the start is raised to the
        // start, so the result is empty and never has a negative length.
        endOffset = endOffset < 0 ? int(all.size()) : std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(area()->shownText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = offset;
        return {};
    }
};

// Returns null for other objects, so Qt goes on to its other factories.
QAccessibleInterface* codeAccessible(const QString&, QObject* object) {
    if (auto* area = qobject_cast<CodeTextArea*>(object))
        return new CodeAccessible(area);
    return nullptr;
}

}  // namespace

CodeTextArea::CodeTextArea(const MarkdownContext& context, QWidget* parent)
    : QWidget(parent),
      m_context(context),
      m_font(Typography::monospacedSystemFont(kPointSize, QFont::Normal)),
      m_scrollBar(new QScrollBar(Qt::Horizontal, this)),
      m_fade(new InsertionFade(this, context)) {
    // The static makes the factory be installed once, with the first area, however many areas
    // follow.
    static const bool accessibleInstalled = (QAccessible::installFactory(codeAccessible), true);
    Q_UNUSED(accessibleInstalled);
    m_font.setLetterSpacing(QFont::AbsoluteSpacing, kKerning);
    m_scrollBar->setStyleSheet(QString::fromLatin1(kScrollBarStyle));
    m_scrollBar->hide();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    // The plain colour can be part of the line formats, so a change of appearance needs a new
    // layout and not just a repaint.
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] { relayout(); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::TabFocus);
    relayout();
}

int CodeTextArea::caretOffset() const {
    const QString text = shownText();
    int offset = 0;
    for (int line = 0; line < m_caretLine; ++line) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), offset);
        if (end < 0)
            break;
        offset = int(end) + 1;
    }
    return offset;
}

void CodeTextArea::keyPressEvent(QKeyEvent* event) {
    const int lines = int(shownText().count(QLatin1Char('\n'))) + 1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int line = std::clamp(m_caretLine + (event->key() == Qt::Key_Up ? -1 : 1), 0, lines - 1);
        // At the first or last line the clamp leaves the caret where it is, and no cursor event is
        // sent; the key is still accepted.
        if (line != m_caretLine) {
            m_caretLine = line;
            if (QAccessible::isActive()) {
                QAccessibleTextCursorEvent moved(this, caretOffset());
                QAccessible::updateAccessibility(&moved);
            }
        }
        event->accept();
        return;
    }
    case Qt::Key_Left:
    case Qt::Key_Right:
        // One press moves four single steps, each a line's height rounded up, so at least 80
        // pixels; the bar keeps the value within its range.
        m_scrollBar->setValue(m_scrollBar->value() +
                              (event->key() == Qt::Key_Left ? -1 : 1) * m_scrollBar->singleStep() * 4);
        event->accept();
        return;
    default: QWidget::keyPressEvent(event);
    }
}

void CodeTextArea::setCode(const QString& code) {
    if (code == m_code)
        return;
    m_code = code;
    // The number of breaks is the index of the last line, so shorter code pulls the caret back
    // onto a line that exists.
    m_caretLine = std::min<int>(m_caretLine, int(shownText().count(QLatin1Char('\n'))));
    relayout();
}

void CodeTextArea::setHighlight(HighlightedCode highlight) {
    m_highlight = std::move(highlight);
    relayout();
}

QString CodeTextArea::shownText() const {
    // Just one break is cut: "a\n\n" is shown as "a\n", which is two lines, the second empty.
    return m_code.endsWith(u'\n') ? m_code.chopped(1) : m_code;
}

qreal CodeTextArea::lineStep() const {
    const QFontMetricsF metrics(m_font);
    const qreal natural = std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
    // kLineHeight is a minimum; a font with taller metrics sets the step itself.
    return std::max(natural, kLineHeight);
}

QList<QTextLayout::FormatRange> CodeTextArea::formats() const {
    QList<QTextLayout::FormatRange> formats;
    if (!m_highlight)
        return formats;
    const QString text = shownText();
    const QString& coloured = m_highlight->text;
    // Finds the common start of the shown and the highlighted text. With "int x;" shown and "int
    // y;" highlighted, agreed is 4: a run over "int" stays, a run starting at 4 is dropped, and
    // the last two characters get the plain format.
    int agreed = 0;
    const int limit = int(std::min(text.size(), coloured.size()));
    while (agreed < limit && text.at(agreed) == coloured.at(agreed))
        ++agreed;
    for (const HighlightRun& run : m_highlight->runs) {
        // Stopping here relies on the runs being sorted by start.
        if (run.start >= agreed)
            break;
        formats.append({run.start, std::min(run.length, agreed - run.start), formatOf(run)});
    }
    if (agreed < text.size()) {
        QTextCharFormat plain;
        plain.setForeground(plainColor());
        formats.append({agreed, int(text.size()) - agreed, plain});
    }
    return formats;
}

QColor CodeTextArea::plainColor() const {
    const AppAppearance appearance = currentAppearance();
    return m_context.config.codeBlockConfig.plainCodeColor(
        appearance, m_context.config.paragraphStyle.textColor.resolved(appearance));
}

// Rebuilds the lines from the shown text and the current formats. The font and text option stay
// the same after construction, so a line's text and formats are enough to tell whether its old
// layout still holds.
void CodeTextArea::relayout() {
    const QString text = shownText();
    const QList<QTextLayout::FormatRange> all = formats();
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(QFontMetricsF(m_font).horizontalAdvance(QString(kTabWidthInSpaces, u' ')));

    // A streamed block grows at its end: lines whose text and colours did not change keep their
    // shaped layout instead of being shaped again for every snapshot.
    std::vector<std::unique_ptr<QTextLayout>> previous = std::move(m_lines);
    m_lines.clear();
    m_contentWidth = 0;
    qsizetype lineStart = 0;
    qsizetype formatIndex = 0;
    for (;;) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        const QStringView lineText = QStringView(text).mid(lineStart, lineEnd - lineStart);
        QList<QTextLayout::FormatRange> lineFormats;
        // Drops formats that end before this line. The index only moves forward, and a format that
        // spans several lines stays current until its end is passed.
        while (formatIndex < all.size() && all[formatIndex].start + all[formatIndex].length <= lineStart)
            ++formatIndex;
        for (qsizetype f = formatIndex; f < all.size() && all[f].start < lineEnd; ++f) {
            // Cuts the format to the line and counts from the line's start. In "ab\ncd" a format
            // at 1 with length 3 becomes {1, 1} on the first line and {0, 1} on the second.
            const int start = int(std::max<qsizetype>(all[f].start, lineStart));
            const int end = int(std::min<qsizetype>(all[f].start + all[f].length, lineEnd));
            if (end > start)
                lineFormats.append({int(start - lineStart), end - start, all[f].format});
        }
        std::unique_ptr<QTextLayout> layout;
        const size_t index = m_lines.size();
        // Lines are matched by index, so a line inserted higher up usually has the lines after it
        // shaped again.
        if (index < previous.size() && previous[index]->text() == lineText &&
            previous[index]->formats() == lineFormats) {
            layout = std::move(previous[index]);
        } else {
            layout = std::make_unique<QTextLayout>(lineText.toString(), m_font);
            layout->setTextOption(option);
            layout->setFormats(lineFormats);
            layout->beginLayout();
            QTextLine created = layout->createLine();
            if (created.isValid())
                created.setPosition(QPointF(0, 0));
            layout->endLayout();
        }
        const QTextLine line = layout->lineCount() > 0 ? layout->lineAt(0) : QTextLine();
        if (line.isValid())
            m_contentWidth = std::max(m_contentWidth, line.naturalTextWidth());
        m_lines.push_back(std::move(layout));
        // The check comes after the line is added, so empty code still has one empty line, and
        // text ending in a break gets its empty last line.
        if (lineEnd >= text.size())
            break;
        lineStart = lineEnd + 1;
    }
    // Needs the finished lines, as sizeHint counts them. The scroll bar is updated separately
    // below, because a wider line can change the overflow without any resize.
    setFixedHeight(sizeHint().height());
    updateGeometry();
    updateScrollBar();
    update();
}

QSize CodeTextArea::sizeHint() const {
    // Three lines with a step of 20 give 60 plus 32 of padding, so 92.
    const int height = int(std::ceil(lineStep() * qreal(m_lines.size()))) + 2 * kPadding;
    return {int(std::ceil(m_contentWidth)) + 2 * kPadding, height};
}

// The width asks for the padding alone, so a layout may make the area narrower than its code,
// which then scrolls.
QSize CodeTextArea::minimumSizeHint() const { return {2 * kPadding, sizeHint().height()}; }

int CodeTextArea::scrollOffset() const { return m_scrollBar->value(); }

void CodeTextArea::setScrollOffset(int offset) { m_scrollBar->setValue(offset); }

void CodeTextArea::updateScrollBar() {
    const int viewport = std::max(0, width() - 2 * kPadding);
    // With content 500 wide in an area of 332, the viewport is 300 and the offset runs from 0 to
    // 200.
    const int overflow = std::max(0, int(std::ceil(m_contentWidth)) - viewport);
    m_scrollBar->setRange(0, overflow);
    m_scrollBar->setPageStep(std::max(1, viewport));
    m_scrollBar->setSingleStep(int(std::ceil(lineStep())));
    m_scrollBar->setGeometry(kPadding, height() - kPadding + kScrollBarGap, viewport, kScrollBarHeight);
    m_scrollBar->setVisible(overflow > 0);
}

void CodeTextArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    updateScrollBar();
}

void CodeTextArea::wheelEvent(QWheelEvent* event) {
    const std::optional<int> offset = sidewaysOffset(*event, m_scrollBar->value(), m_scrollBar->maximum());
    if (!offset) {
        // Left unaccepted, the wheel event goes on to the parent widget, which can scroll with it.
        event->ignore();
        return;
    }
    m_scrollBar->setValue(*offset);
}

void CodeTextArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_fade->opacity());
    const QRect viewport(kPadding, kPadding, std::max(0, width() - 2 * kPadding), height() - 2 * kPadding);
    // Keeps lines that are scrolled sideways from being drawn into the padding.
    painter.setClipRect(viewport);
    painter.setPen(plainColor());
    const qreal step = lineStep();
    // The line's extra height sits below its text, as line spacing does.
    qreal top = kPadding;
    // Scrolling by 40 starts the lines at 16 - 40 = -24.
    const qreal left = kPadding - m_scrollBar->value();
    for (const auto& layout : m_lines) {
        layout->draw(&painter, QPointF(left, top));
        top += step;
    }
}

}  // namespace vontel::markdown
