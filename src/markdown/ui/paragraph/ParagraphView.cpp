/*
 * Shows one paragraph of attributed text as a widget, with selection, links, a context menu and
 * fades for arriving text. New contents either extend the QTextDocument or refill it; measuring,
 * hit testing and painting then read that document. It is laid out for one width at a time, and
 * measuring may leave it at another, so code that works in widget coordinates first calls
 * ensureLayoutWidth(width()). While a fade runs, the frame tick calls updateFadeAnimation(), which
 * requests repaints and drops finished fades, and paintEvent() works out the strength of the
 * moment from the clock.
 */
#include "markdown/ui/paragraph/ParagraphView.h"

#include "kit/accessibility/MenuOwnerAccessible.h"
#include "markdown/citation/InlineCitationAttachment.h"
#include "markdown/style/ColorTokens.h"
#include "markdown/style/Typography.h"
#include "markdown/ui/FrameTick.h"
#include "markdown/ui/paragraph/InlineFormula.h"
#include "markdown/ui/paragraph/ParagraphDocument.h"
#include "markdown/ui/paragraph/ParagraphObjectHandler.h"
#include "markdown/utilities/AppAppearance.h"
#include "markdown/utilities/MarkdownStrings.h"
#include "platform/Appearance.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QMap>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vontel::markdown {

namespace {

// Measured without a width of its own, a paragraph takes the screen's width, or this one.
constexpr qreal kFallbackMeasureWidth = 800;
constexpr int kFallbackFirstFontSize = 17;
// Repainted around the lines of fading words, for glyphs that reach past their line.
constexpr int kFadeBandMargin = 4;

AppAppearance currentAppearance() {
    return platform::AppearanceValue::isDark() ? AppAppearance::dark : AppAppearance::light;
}

// Qt offers every object to the installed factories in turn; a null result leaves an object that
// is not a paragraph to the others.
QAccessibleInterface* accessibleParagraph(const QString&, QObject* object) {
    if (auto* view = qobject_cast<ParagraphView*>(object))
        return new kit::MenuOwnerAccessible(view, view->isHeading() ? QAccessible::Heading : QAccessible::StaticText);
    return nullptr;
}

// The factory is registered for the whole process, so the first view installs it and later ones
// must not add it again.
void installAccessibleFactory() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(accessibleParagraph); });
}

// Rounded up to whole pixels: an ascent of 15.4, a descent of 4.2 and no leading give 20.
qreal lineHeight(const QFont& font) {
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.ascent() + metrics.descent() + metrics.leading());
}

// The character that stands for a formula or a citation means nothing outside this view, so it is
// kept off the clipboard.
QString withoutAttachments(QString text) {
    text.remove(TextAttachment::kCharacter);
    return text;
}

}  // namespace

ParagraphView::ParagraphView(const MarkdownContext* context, QWidget* parent)
    : QWidget(parent),
      m_context(context != nullptr ? context : &MarkdownContext::defaultContext()),
      m_document(std::make_unique<QTextDocument>()),
      m_objects(std::make_unique<ParagraphObjectHandler>(this)) {
    installAccessibleFactory();
    // Without a margin, positions in the document's layout are positions in the widget, and no
    // code here has to convert between them.
    m_document->setDocumentMargin(0);
    // The document is only written by the program; an undo history would just keep a record of
    // each addition.
    m_document->setUndoRedoEnabled(false);
    QTextOption option = m_document->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document->setDefaultTextOption(option);
    // No layout until a width is asked for: one made without a width would be thrown away.
    m_document->setPageSize(QSizeF(0, 0));
    // The layout calls the handler for characters whose format has one of these object types; an
    // unregistered type would get neither a size nor a drawing.
    m_document->documentLayout()->registerHandler(ParagraphDocument::kFormulaObject, m_objects.get());
    m_document->documentLayout()->registerHandler(ParagraphDocument::kCitationObject, m_objects.get());

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells layouts to ask heightForWidth(), since the height depends on how the text wraps.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::ClickFocus);
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // over a link.
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);

    // Colours are resolved as the document is filled, so a change between light and dark needs a
    // full refill, not just a repaint.
    connect(&platform::AppearanceValue::shared(), &platform::AppearanceValue::changed, this, [this] {
        AppAppearanceValue::update(currentAppearance());
        rebuildDocument();
        update();
    });
}

// The registered callback captures this view, so it has to be gone before the view is.
ParagraphView::~ParagraphView() {
    stopFrames();
}

// The first contents appear complete and the view fades in as a whole; later ones fade in word by
// word, and only while the view is visible.
void ParagraphView::setContents(const AttributedString& contents, std::optional<qreal> lineSpacing) {
    if (!m_hasContents) {
        setParagraphContents(contents, lineSpacing, false);
        if (m_context->animatesText()) {
            m_viewFadeStart = m_context->clock->now();
            startFrames();
        }
        return;
    }
    // Saves the search for unreadable formulas when nothing has changed. m_contents holds the text
    // after their sources were put in, so a text with such a formula gets past this test and is
    // compared again in setParagraphContents().
    if (contents == m_contents && lineSpacing == m_lineSpacing)
        return;
    setParagraphContents(contents, lineSpacing, m_context->animatesText() && isVisible());
}

void ParagraphView::setParagraphContents(const AttributedString& given, std::optional<qreal> lineSpacing,
                                         bool animatedByWord) {
    AppAppearanceValue::update(currentAppearance());
    const AttributedString contents = InlineFormula::showingSources(given, m_context->config);
    if (m_hasContents && contents == m_contents && lineSpacing == m_lineSpacing)
        return;
    const qsizetype oldLength = m_hasContents ? m_contents.length() : 0;
    // A growing text adds only its new end to the document.
    const bool appended = m_hasContents && lineSpacing == m_lineSpacing &&
                          m_documentAppearance == currentAppearance() && m_documentDefaults == documentDefaults() &&
                          ParagraphDocument::append(*m_document, m_contents, contents, m_documentAppearance,
                                                    m_documentDefaults);
    m_hasContents = true;
    m_contents = contents;
    m_lineSpacing = lineSpacing;
    // The caches are keyed by width alone and would go on answering for the old text.
    if (appended) {
        m_sizeCache.clear();
        m_firstLineCache.clear();
    } else {
        // The refill reads m_contents and m_lineSpacing, so both are assigned before it.
        rebuildDocument();
    }
    configureAccessibility();
    // A shorter text may leave the selection pointing past its end.
    m_anchor = std::min(m_anchor, m_contents.length());
    m_position = std::min(m_position, m_contents.length());
    updateGeometry();
    update();

    // Only growth counts as new text: a text that went from 10 to 16 characters fades in positions
    // 10 to 15. One that is no longer than before has no new end to fade.
    const qsizetype delta = m_contents.length() - oldLength;
    if (!animatedByWord || delta < 1) {
        // Whatever faded shows fully opaque at once.
        m_activeAnimations.clear();
        // A fade of the whole view may still be running and needs its frames.
        if (!m_viewFadeStart)
            stopFrames();
        return;
    }
    const std::vector<TextRange> ranges = splitIntoWords(m_contents.string(), {oldLength, delta});
    const double count = double(std::max<size_t>(ranges.size(), 1));
    const double now = m_context->clock->now();
    // The words share one stagger interval however many there are: four words start at 0, 1/4, 2/4
    // and 3/4 of it. A large addition therefore takes no longer to begin appearing than a small
    // one.
    for (size_t i = 0; i < ranges.size(); ++i)
        m_activeAnimations.push_back({m_nextFadeId++, now + double(i) * (kWordFadeStagger / count),
                                      kWordFadeDuration, ranges[i]});
    startFrames();
}

// The appearance and defaults used are recorded with the document. setParagraphContents() appends
// only while both still match, because added runs would otherwise differ in colour or font from
// the ones before them.
void ParagraphView::rebuildDocument() {
    m_sizeCache.clear();
    m_firstLineCache.clear();
    m_documentAppearance = currentAppearance();
    m_documentDefaults = documentDefaults();
    ParagraphDocument::fill(*m_document, m_contents, m_lineSpacing, m_documentAppearance, m_documentDefaults);
}

ParagraphDocument::Defaults ParagraphView::documentDefaults() const {
    return {m_context->config.paragraphStyle.textFonts.normal, defaultColor()};
}

QColor ParagraphView::defaultColor() const {
    return ColorTokens::foregroundPrimary750().resolved(currentAppearance());
}

// The pointer belongs to m_contents and must not be kept beyond the next change of contents. Plain
// text and positions outside the text give null.
const TextAttachment* ParagraphView::attachmentAt(qsizetype position) const {
    for (const AttributedString::Run& run : m_contents.runs()) {
        if (position >= run.start && position < run.start + run.length)
            return run.attributes().attachment.get();
    }
    return nullptr;
}

// accessibleParagraph() reads the flag when Qt asks for the view's accessible interface, so it
// should be set before that.
void ParagraphView::setHeading(bool heading) {
    m_heading = heading;
}

void ParagraphView::setAccessibilityLabelOverride(const std::optional<QString>& label) {
    m_labelOverride = label;
    configureAccessibility();
}

// Replaces each attachment by words: a citation by its label, a formula by its LaTeX source. An
// attachment that yields neither falls through and contributes its own characters.
QString ParagraphView::spokenText(const AttributedString& contents) {
    QString spoken;
    const QString& text = contents.string();
    for (const AttributedString::Run& run : contents.runs()) {
        const TextAttachment* attachment = run.attributes().attachment.get();
        const auto* citation = dynamic_cast<const InlineCitationAttachment*>(attachment);
        if (citation != nullptr && citation->citationData()) {
            spoken += citation->citationData()->accessibilityLabel;
            continue;
        }
        if (attachment != nullptr && citation == nullptr) {
            // Only the source is used here, so the appearance passed to decode() makes no
            // difference.
            if (const QString latex = InlineFormula::decode(*attachment, false).latex; !latex.isEmpty()) {
                spoken += latex;
                continue;
            }
        }
        spoken += QStringView(text).mid(run.start, run.length);
    }
    return spoken;
}

// The spoken text is kept even under an override, and removing the override brings it back as the
// name.
void ParagraphView::configureAccessibility() {
    m_accessibilityLabel = spokenText(m_contents);
    setAccessibleName(m_labelOverride.value_or(m_accessibilityLabel));
}

// The page size is null until the first call. Its width then reads as 0, so comparing widths alone
// would take a request for width 0 as already met. Asking again for the current width costs
// nothing.
void ParagraphView::ensureLayoutWidth(qreal width) const {
    if (m_document->textWidth() != width || m_document->pageSize().isNull())
        m_document->setTextWidth(width);
}

// Leaves the document laid out at `width`, which need not be the widget's own. The negated
// comparison also turns away NaN, which `width <= 0` would let through.
QSizeF ParagraphView::measureSize(qreal width) const {
    if (m_contents.length() < 1 || !(width > 0) || !std::isfinite(width))
        return {0, 0};
    ensureLayoutWidth(width);
    ++m_measureCount;
    const QSizeF used(m_document->idealWidth(), m_document->documentLayout()->documentSize().height());
    // Rounded up, so that a widget of this size does not cut off or rewrap text over a fraction of
    // a pixel.
    return {std::ceil(used.width()), std::ceil(used.height())};
}

// An unusable width gives no answer at all, which callers can tell apart from the zero size of an
// empty paragraph.
std::optional<QSizeF> ParagraphView::sizeThatFits(std::optional<qreal> width) const {
    if (!width || !(*width > 0) || !std::isfinite(*width))
        return std::nullopt;
    // Widths are cached to a tenth of a pixel: 320.04 is stored under 3200 and 320.06 under 3201,
    // so tiny rounding differences in a layout do not cause a new measurement each time.
    const qint64 key = std::llround(*width * 10);
    if (auto cached = m_sizeCache.constFind(key); cached != m_sizeCache.constEnd())
        return *cached;
    const QSizeF size = measureSize(*width);
    m_sizeCache.insert(key, size);
    return size;
}

int ParagraphView::heightForWidth(int width) const {
    const std::optional<QSizeF> size = sizeThatFits(qreal(width));
    return size ? int(std::ceil(size->height())) : 0;
}

// Before the widget has a width, the hint is measured at the screen's.
QSize ParagraphView::sizeHint() const {
    qreal width = this->width();
    if (width <= 0) {
        const QScreen* screen = QGuiApplication::primaryScreen();
        width = screen != nullptr ? screen->geometry().width() : kFallbackMeasureWidth;
    }
    const QSizeF size = sizeThatFits(width).value_or(QSizeF());
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

// Lets a layout make the paragraph narrower than its hint, so that the text wraps instead of
// forcing the width.
QSize ParagraphView::minimumSizeHint() const {
    return {0, 0};
}

// A leading citation decides with its own font. Otherwise the first run that names a font does,
// even if unstyled runs come before it.
QFont ParagraphView::firstFont() const {
    if (!m_contents.isEmpty()) {
        const TextAttributes first = m_contents.runs().constFirst().attributes();
        if (const auto* citation = dynamic_cast<const InlineCitationAttachment*>(first.attachment.get()))
            return citation->font();
        for (const AttributedString::Run& run : m_contents.runs()) {
            if (run.attributes().font)
                return *run.attributes().font;
        }
    }
    return Typography::systemFont(kFallbackFirstFontSize, QFont::Normal);
}

// Gives the middle and the baseline of the first line, measured from the top of the widget.
// Without usable text or width, the values are those of a plain line in the first font.
FirstLine ParagraphView::firstLine(qreal width) const {
    const QFont font = firstFont();
    const qreal ascent = QFontMetricsF(font).ascent();
    const qreal middle = lineHeight(font) * 0.5;
    if (m_contents.isEmpty() || !(width > 0) || !std::isfinite(width))
        return {middle, ascent};
    if (auto cached = m_firstLineCache.constFind(width); cached != m_firstLineCache.constEnd())
        return *cached;
    const qreal baseline = baselineAt(0, width);
    // The middle lies above the real baseline by the font's ascent less half its line height: an
    // ascent of 16, a height of 20 and a baseline at 18 give 18 - (16 - 10) = 12. A line made
    // taller by a formula thus still reports the middle of its text.
    const FirstLine line{baseline - (ascent - middle), baseline};
    m_firstLineCache.insert(width, line);
    return line;
}

// `start` becomes the anchor and `end` the moving side; `end` may lie before `start`, and readers
// of the range sort the two themselves.
void ParagraphView::select(qsizetype start, qsizetype end) {
    m_anchor = std::clamp<qsizetype>(start, 0, m_contents.length());
    m_position = std::clamp<qsizetype>(end, 0, m_contents.length());
    update();
}

void ParagraphView::selectAll() {
    select(0, m_contents.length());
}

void ParagraphView::clearSelection() {
    if (!hasSelection())
        return;
    // The moving side stays where it is, so a later click with Shift extends from there.
    m_anchor = m_position;
    update();
}

QString ParagraphView::selectedText() const {
    const qsizetype start = std::min(m_anchor, m_position);
    const qsizetype end = std::max(m_anchor, m_position);
    // Read from the contents and not from the document, where closing marks after an object are
    // stored as zero-width spaces.
    return m_contents.string().mid(start, end - start);
}

// Without a selection the clipboard keeps what it holds.
void ParagraphView::copy() const {
    if (hasSelection())
        QGuiApplication::clipboard()->setText(withoutAttachments(selectedText()));
}

// Builds a new menu on each call, owned by `parent`. Copy is present in either case; configured
// groups take the place of Select All.
QMenu* ParagraphView::createContextMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    QAction* copyAction = menu->addAction(MarkdownStrings::contextMenuCopy(), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    const std::optional<TextContextMenu>& custom = m_context->config.textContextMenu;
    if (!custom) {
        QAction* selectAllAction = menu->addAction(MarkdownStrings::contextMenuSelectAll(), this, [this] { selectAll(); });
        selectAllAction->setShortcut(QKeySequence::SelectAll);
        return menu;
    }
    menu->addSeparator();
    // Taken once, so that an item reports the text that was selected when the menu was built,
    // whatever happens to the selection while it is open.
    const QString selected = selectedText();
    const QPointer<MarkdownController> controller = m_context->controller;
    for (const TextContextMenuGroup& group : custom->menuGroups) {
        QMenu* target = menu;
        if (!group.displayInline)
            target = menu->addMenu(group.title.value_or(QString()));
        for (const TextContextMenuItem& item : group.items) {
            // The guarded pointer is checked at the tap, since the controller may be gone by then.
            target->addAction(item.title, menu, [controller, id = item.id, selected] {
                if (controller)
                    controller->onContextMenuTap(id, selected);
            });
        }
        menu->addSeparator();
    }
    if (controller) {
        // Appearance is reported here, as the menu is built, for each item, including those inside
        // submenus that may not be opened.
        for (const TextContextMenuGroup& group : custom->menuGroups) {
            for (const TextContextMenuItem& item : group.items)
                controller->onContextMenuAppear(item.id, selected);
        }
    }
    return menu;
}

void ParagraphView::activateLink(const QUrl& url) {
    if (isOpenableLink(url) && m_context->openUrl)
        m_context->openUrl(url);
}

// The layout knows a link only as the string stored by charFormat(). The run with the same string
// gives back the original URL; two runs with equal links are told apart by nothing here.
std::optional<QUrl> ParagraphView::linkAt(const QPoint& point) const {
    ensureLayoutWidth(width());
    const QString href = m_document->documentLayout()->anchorAt(point);
    if (href.isEmpty())
        return std::nullopt;
    for (const AttributedString::Run& run : m_contents.runs()) {
        if (run.attributes().link && run.attributes().link->toString() == href)
            return run.attributes().link;
    }
    return std::nullopt;
}

QRectF ParagraphView::characterRect(qsizetype position) const {
    ensureLayoutWidth(width());
    const QTextBlock block = m_document->findBlock(int(position));
    const QTextLayout* layout = block.layout();
    if (layout == nullptr)
        return {};
    // Qt lays text out lazily; asking for the block's bounds brings the layout as far as this
    // block, so that its lines exist.
    m_document->documentLayout()->blockBoundingRect(block);
    // Qt's line functions count from the start of the block.
    const int inBlock = int(position) - block.position();
    const QTextLine line = layout->lineForTextPosition(inBlock);
    if (!line.isValid())
        return {};
    const qreal left = line.cursorToX(inBlock);
    const qreal right = line.cursorToX(inBlock + 1);
    return QRectF(left, line.y(), right - left, line.height()).translated(layout->position());
}

qreal ParagraphView::baselineAt(qsizetype position) const {
    return baselineAt(position, width());
}

// The distance from the top of the document to the baseline of the line holding `position`, when
// laid out at `width`; 0 when there is no such line.
qreal ParagraphView::baselineAt(qsizetype position, qreal width) const {
    ensureLayoutWidth(width);
    const QTextBlock block = m_document->findBlock(int(position));
    const QTextLayout* layout = block.layout();
    if (layout == nullptr)
        return 0;
    m_document->documentLayout()->blockBoundingRect(block);
    const QTextLine line = layout->lineForTextPosition(int(position) - block.position());
    return line.isValid() ? layout->position().y() + line.y() + line.ascent() : 0;
}

// A cubic Bezier curve from 0 to 1 with inner control values 0.1 and 1, evaluated directly at p.
// Half way it gives 0.0375 + 0.375 + 0.125 = 0.5375, and it flattens out towards the end.
double ParagraphView::fadeCurve(double p) {
    const double q = 1 - p;
    return 3 * 0.1 * p * q * q + 3 * p * p * q + p * p * p;
}

// The first fade that covers the position decides. A word waiting for its turn is at 0, and a
// position without a fade at 1. Ranges left over from a longer text are ignored.
qreal ParagraphView::fadeAlphaAt(qsizetype position) const {
    const double now = m_context->clock->now();
    for (const FadeAnimationData& fade : m_activeAnimations) {
        if (fade.range.end() > m_contents.length())
            continue;
        if (position < fade.range.location || position >= fade.range.end())
            continue;
        if (now < fade.startTime)
            return 0;
        return fadeCurve(std::clamp((now - fade.startTime) / fade.duration, 0.0, 1.0));
    }
    return 1;
}

qreal ParagraphView::viewOpacity() const {
    if (!m_viewFadeStart)
        return 1;
    static const QEasingCurve easeInOut = [] {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        return curve;
    }();
    // The curve is evaluated for progress held between 0 and 1, so a frame that comes late still
    // ends at exactly full opacity.
    const double progress = (m_context->clock->now() - *m_viewFadeStart) / kViewFadeDuration;
    return easeInOut.valueForProgress(std::clamp(progress, 0.0, 1.0));
}

// The fade multiplies the colour's own alpha, so a colour at 0.8 that is half faded shows at 0.4.
// The fade of the whole view is not part of it.
QColor ParagraphView::displayedColorAt(qsizetype position) const {
    QColor color = ParagraphDocument::foreground(m_contents.attributesAt(position), currentAppearance(), defaultColor());
    color.setAlphaF(color.alphaF() * fadeAlphaAt(position));
    return color;
}

// Being registered with the frame tick is the only record of this, so there is no flag to keep in
// step.
bool ParagraphView::isAnimating() const {
    return FrameTick::shared().contains(this);
}

void ParagraphView::startFrames() {
    if (!isAnimating())
        FrameTick::shared().add(this, [this] {
            updateFadeAnimation();
            return isAnimating();
        }, this);
}

void ParagraphView::stopFrames() {
    FrameTick::shared().remove(this);
}

QRect ParagraphView::linesBetween(qsizetype start, qsizetype end) const {
    ensureLayoutWidth(width());
    qreal top = height();
    qreal bottom = 0;
    // `end` is exclusive, so the last character stands at end - 1; an empty range falls back to
    // `start`. The lines of these two positions bound those between them.
    for (const qsizetype position : {start, std::max(start, end - 1)}) {
        const QTextBlock block = m_document->findBlock(int(position));
        const QTextLayout* layout = block.layout();
        if (layout == nullptr)
            return rect();
        m_document->documentLayout()->blockBoundingRect(block);
        const QTextLine line = layout->lineForTextPosition(int(position) - block.position());
        if (!line.isValid())
            return rect();
        top = std::min(top, layout->position().y() + line.y());
        bottom = std::max(bottom, layout->position().y() + line.y() + line.height());
    }
    // Example: lines from 10.6 to 42.2 start at 10 - 4 = 6 and are 33 + 8 = 41 high. The width is
    // the widget's, whatever part of a line is fading.
    return QRect(0, int(std::floor(top)) - kFadeBandMargin, width(),
                 int(std::ceil(bottom - std::floor(top))) + 2 * kFadeBandMargin);
}

void ParagraphView::updateFadeAnimation() {
    const double now = m_context->clock->now();
    // Only words whose fade has begun change, and those ending now still need their last frame.
    // Off screen a fade runs on the clock alone: coming into view paints its state of the moment.
    const QRect unclipped = unclippedRect(*this);
    QRect changed;
    if (m_viewFadeStart) {
        // The opacity of the view applies to each of its pixels, so the whole visible part is
        // repainted.
        changed = unclipped;
    } else if (!unclipped.isEmpty()) {
        // The range starts out reversed, so with no fade under way `start` stays at or above `end`
        // and nothing is repainted.
        qsizetype start = m_contents.length();
        qsizetype end = 0;
        for (const FadeAnimationData& fade : m_activeAnimations) {
            if (fade.startTime > now || fade.range.end() > m_contents.length())
                continue;
            start = std::min(start, fade.range.location);
            end = std::max(end, fade.range.end());
        }
        if (start < end)
            changed = linesBetween(start, end) & unclipped;
    }
    // Done only after the area is known: removed earlier, a word that has just finished would be
    // left at the strength of its previous frame.
    std::erase_if(m_activeAnimations, [now](const FadeAnimationData& fade) {
        return (now - fade.startTime) / fade.duration >= 1;
    });
    if (m_viewFadeStart && (now - *m_viewFadeStart) / kViewFadeDuration >= 1)
        m_viewFadeStart.reset();
    if (m_activeAnimations.empty() && !m_viewFadeStart) {
        stopFrames();
        // The layer is as large as the widget and serves only fades, so its memory is given back.
        m_fadeLayer = QImage();
    }
    if (!changed.isEmpty())
        update(changed);
}

// Returns the rectangles a fading range covers, one for each line it touches. They are kept by
// fade id for as long as the document's revision and text width stay the same, so a frame of an
// unchanged text measures nothing.
const QList<QRect>& ParagraphView::fadeBoxes(const FadeAnimationData& fade) const {
    const std::pair<int, qreal> layout(m_document->revision(), m_document->textWidth());
    if (layout != m_fadeBoxesLayout) {
        m_fadeBoxes.clear();
        m_fadeBoxesLayout = layout;
    }
    if (const auto found = m_fadeBoxes.constFind(fade.id); found != m_fadeBoxes.constEnd())
        return *found;
    QList<QRect>& boxes = m_fadeBoxes[fade.id];
    const int start = int(fade.range.location);
    const int end = int(fade.range.end());
    // Blocks count positions from their own start, so the loop converts between document and block
    // positions throughout.
    for (QTextBlock block = m_document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        // Laid out now, so that what is kept is the whole of it.
        m_document->documentLayout()->blockBoundingRect(block);
        const QTextLayout* blockLayout = block.layout();
        if (blockLayout == nullptr)
            continue;
        // From the line that holds the range's start, up to the first line past its end.
        const QTextLine first = blockLayout->lineForTextPosition(std::max(0, start - block.position()));
        for (int index = first.isValid() ? first.lineNumber() : 0; index < blockLayout->lineCount(); ++index) {
            const QTextLine line = blockLayout->lineAt(index);
            const int lineStart = block.position() + line.textStart();
            // Lines follow the text, so the later ones lie past the range as well.
            if (lineStart >= end)
                break;
            const int from = std::max(start, lineStart);
            const int to = std::min(end, lineStart + line.textLength());
            if (from >= to)
                continue;
            // Rounded alike on both sides, the boxes of neighbouring ranges meet without a gap.
            const qreal left = line.cursorToX(from - block.position());
            const qreal right = line.cursorToX(to - block.position());
            const QPointF origin = blockLayout->position();
            // In right-to-left text the start of a range lies to the right of its end, so the two
            // edges are sorted first.
            const int x1 = int(std::lround(origin.x() + std::min(left, right)));
            const int x2 = int(std::lround(origin.x() + std::max(left, right)));
            const int y1 = int(std::lround(origin.y() + line.y()));
            const int y2 = int(std::lround(origin.y() + line.y() + line.height()));
            // A rectangle built from two corners includes the second one, hence the minus 1: edges
            // at 10.4 and 30.6 round to 10 and 31, the box fills columns 10 to 30, and the next
            // word begins at 31.
            const QRect box = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
            // Characters without width, such as the zero-width spaces that stand for closing
            // marks, give an empty box.
            if (box.isValid())
                boxes.append(box);
        }
    }
    return boxes;
}

QList<ParagraphView::FadeBand> ParagraphView::fadeBands(const QRegion& within) const {
    // Equal strengths in whole steps of the 8-bit alpha the window is drawn with, so that words
    // arriving together, which fade almost in step, are drawn in one pass.
    QMap<int, QRegion> byStrength;
    const double now = m_context->clock->now();
    for (const FadeAnimationData& fade : m_activeAnimations) {
        if (fade.range.end() > m_contents.length() || fade.range.length <= 0)
            continue;
        const double alpha =
            now < fade.startTime ? 0 : fadeCurve(std::clamp((now - fade.startTime) / fade.duration, 0.0, 1.0));
        const int strength = int(std::lround(alpha * 255));
        // At full strength a word counts as steady and is drawn directly. Strength 0 is kept as a
        // band on purpose, so that paintEvent() leaves the area out of the steady text. A curve
        // value of 0.5375 becomes 137.
        if (strength >= 255)
            continue;
        for (const QRect& box : fadeBoxes(fade)) {
            if (within.intersects(box))
                byStrength[strength] += box;
        }
    }
    QList<FadeBand> bands;
    for (auto it = byStrength.cbegin(); it != byStrength.cend(); ++it)
        bands.append({it.key(), it.value() & within});
    return bands;
}

// The default text colour and the selection travel in the context, so the same one serves for
// drawing to the window and into the fade layer.
QAbstractTextDocumentLayout::PaintContext ParagraphView::paintContext() const {
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    context.palette.setColor(QPalette::Text, defaultColor());
    if (hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(m_document.get());
        selection.cursor.setPosition(int(m_anchor));
        // The first call places both ends of the cursor, and this one moves only the free end,
        // which preserves the direction of the selection.
        selection.cursor.setPosition(int(m_position), QTextCursor::KeepAnchor);
        selection.format.setBackground(palette().brush(QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::HighlightedText));
        context.selections.append(selection);
    }
    return context;
}

// Returns the whole text drawn at full strength, and redraws it only when something in the key has
// changed. The strength of a fade is not in the key, so the frames of one fade share the image;
// anything new that alters the drawing has to be added to it.
const QImage& ParagraphView::fadeLayer(const QAbstractTextDocumentLayout::PaintContext& context) const {
    const qreal ratio = devicePixelRatioF();
    const LayerKey key{m_document->revision(),
                       m_document->textWidth(),
                       size(),
                       ratio,
                       hasSelection() ? m_anchor : 0,
                       hasSelection() ? m_position : 0,
                       context.palette.color(QPalette::Text).rgba(),
                       context.palette.color(QPalette::Highlight).rgba(),
                       context.palette.color(QPalette::HighlightedText).rgba(),
                       platform::AppearanceValue::isDark()};
    if (!m_fadeLayer.isNull() && key == m_fadeLayerKey)
        return m_fadeLayer;
    m_fadeLayerKey = key;
    // Sized in device pixels: a widget of 300 by 40 at a ratio of 1.5 gets an image of 450 by 60.
    m_fadeLayer = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    m_fadeLayer.setDevicePixelRatio(ratio);
    m_fadeLayer.fill(Qt::transparent);
    QPainter inLayer(&m_fadeLayer);
    QAbstractTextDocumentLayout::PaintContext whole = context;
    // The layer outlives this paint event, so it covers the whole widget and not just the area
    // being repainted now.
    whole.clip = rect();
    m_document->documentLayout()->draw(&inLayer, whole);
    return m_fadeLayer;
}

// Splits the damaged area into fading bands and steady text, which do not overlap, so each pixel
// of text is drawn once. The steady part comes first, because drawLayer() leaves its opacity set
// on the painter.
void ParagraphView::paintEvent(QPaintEvent* event) {
    ensureLayoutWidth(width());
    QPainter painter(this);
    const QAbstractTextDocumentLayout::PaintContext context = paintContext();
    // A fade scales what is drawn where its words stand, so translucent text stays translucent:
    // the text is drawn once into a layer, which every frame then draws thinned. The layout's own
    // selections would cut each fading word's area out of the others' as curved paths, at the
    // square of their number, and sometimes leave touching neighbours drawn at full strength.
    const QList<FadeBand> bands = fadeBands(event->region());
    const qreal opacity = viewOpacity();
    QRegion fading;
    for (const FadeBand& band : bands)
        fading += band.region;
    // What is not fading is drawn straight, as it is once every fade has ended.
    const QRegion steady = event->region() - fading;
    if (bands.isEmpty() && opacity >= 1)
        m_fadeLayer = QImage();
    if (!steady.isEmpty()) {
        if (opacity >= 1) {
            painter.save();
            painter.setClipRegion(steady);
            QAbstractTextDocumentLayout::PaintContext clipped = context;
            clipped.clip = steady.boundingRect();
            m_document->documentLayout()->draw(&painter, clipped);
            painter.restore();
        } else {
            // Glyphs drawn at an opacity take the raster engine's slow path; the layer does not.
            drawLayer(painter, fadeLayer(context), steady, opacity);
        }
    }
    // Both fades multiply: a view at 0.5 and a band of strength 137 give 0.5 * 137 / 255, about
    // 0.27.
    for (const FadeBand& band : bands)
        drawLayer(painter, fadeLayer(context), band.region, opacity * band.strength / 255.0);
}

// Copies the parts of the layer under `region` at the given opacity. Targets are in widget units
// and sources in the layer's pixels: at a ratio of 2, a 20 by 8 box at (10, 4) is read from a 40
// by 16 box at (20, 8).
void ParagraphView::drawLayer(QPainter& painter, const QImage& layer, const QRegion& region, qreal opacity) {
    if (opacity <= 0)
        return;
    painter.setOpacity(opacity);
    const qreal ratio = layer.devicePixelRatio();
    // Rectangle by rectangle: a region as the clip would send every pixel through the span path.
    for (const QRect& box : region) {
        const QRect within = box & QRect(QPoint(0, 0), layer.deviceIndependentSize().toSize());
        if (!within.isEmpty())
            painter.drawImage(QRectF(within), layer,
                              QRectF(QPointF(within.topLeft()) * ratio, QSizeF(within.size()) * ratio));
    }
}

void ParagraphView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ensureLayoutWidth(width());
}

// The fuzzy hit gives the nearest position for a point beside the text, where an exact one would
// give -1, so a drag may leave the lines and still select.
qsizetype ParagraphView::positionAt(const QPointF& point) const {
    ensureLayoutWidth(width());
    const int position = m_document->documentLayout()->hitTest(point, Qt::FuzzyHit);
    return std::clamp<qsizetype>(position, 0, m_contents.length());
}

void ParagraphView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The link is only remembered here; whether the press was a click or the start of a selection
    // is known at release.
    m_pressedLink = linkAt(event->position().toPoint());
    const qsizetype position = positionAt(event->position());
    // With Shift the anchor stays, and the press extends the selection to the new position.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = position;
    m_position = position;
    m_selecting = true;
    update();
}

void ParagraphView::mouseMoveEvent(QMouseEvent* event) {
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        m_position = positionAt(event->position());
        update();
        return;
    }
    setCursor(linkAt(event->position().toPoint()) ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

void ParagraphView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_selecting = false;
    // Cleared on each left release, so a link cannot carry over to a later click.
    const std::optional<QUrl> pressed = std::exchange(m_pressedLink, std::nullopt);
    // A link opens when press and release fall on equal links and nothing is selected; dragging
    // across its text selects it instead.
    if (pressed && !hasSelection() && linkAt(event->position().toPoint()) == pressed) {
        activateLink(*pressed);
        return;
    }
    // On platforms with a separate selection clipboard, such as X11, selected text can be pasted
    // without an explicit copy.
    if (hasSelection() && QGuiApplication::clipboard()->supportsSelection())
        QGuiApplication::clipboard()->setText(withoutAttachments(selectedText()), QClipboard::Selection);
}

// Qt sends this event in place of the second press, so m_selecting stays false and moving the
// mouse before the release does not alter the selected word.
void ParagraphView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    QTextCursor cursor(m_document.get());
    cursor.setPosition(int(positionAt(event->position())));
    cursor.select(QTextCursor::WordUnderCursor);
    select(cursor.anchor(), cursor.position());
}

void ParagraphView::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        copy();
        return;
    }
    if (event == QKeySequence::SelectAll) {
        selectAll();
        return;
    }
    // Unhandled keys go to the base class, which lets them pass on to the parent.
    QWidget::keyPressEvent(event);
}

void ParagraphView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createContextMenu(this);
    // popup() returns at once, so the menu has to delete itself on closing; otherwise each one
    // would stay as a child until the view is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void ParagraphView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The selection survives the opening of a menu, whose Copy action needs it, and a switch to
    // another window. Moving the focus elsewhere within the window clears it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        clearSelection();
}

}  // namespace vontel::markdown
