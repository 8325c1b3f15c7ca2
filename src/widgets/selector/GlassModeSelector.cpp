/*
 * Paints a two-icon switch and keeps one selection in step across the highlight, the checked
 * buttons and what a screen reader is told. Clicks, keys and accessibility presses all end in
 * choose, which starts the spring and emits selectionChanged; setSelection does the same work
 * without motion or signal. The child buttons paint nothing and only take clicks and carry names,
 * while paintEvent draws everything from the spring's value at that moment. While the spring
 * moves, scheduleFrame renews a single pending repaint held in m_frame.
 */
#include "widgets/selector/GlassModeSelector.h"

#include "core/Localization.h"
#include "icons/VaskIconPainter.h"
#include "icons/VaskIconRender.h"
#include "kit/style/FocusRingOverlay.h"
#include "platform/Appearance.h"
#include "widgets/theme/Color.h"
#include "widgets/theme/Material.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vontel::widgets {

namespace {

constexpr qreal kBorderWidth = 0.5;

icons::VaskIcon iconOf(ToolPanelMode mode) {
    return mode == ToolPanelMode::grammar ? icons::VaskIcon::checklistSearch : icons::VaskIcon::translate;
}

QString keyOf(ToolPanelMode mode) {
    return mode == ToolPanelMode::grammar ? QStringLiteral("tool.grammar") : QStringLiteral("tool.translation");
}

// Serves both as the index into m_segments and as the column in segmentRect, so the buttons and
// the painted boxes stay in the same order.
size_t indexOf(ToolPanelMode mode) { return mode == ToolPanelMode::grammar ? 0 : 1; }

// Linear in each channel, alpha included: t = 0.25 between 0.2 and 0.6 gives 0.3. t is expected to
// lie between 0 and 1, which iconColor ensures by clamping.
QColor mix(const QColor& from, const QColor& to, qreal t) {
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// A segment takes clicks over its capsule and carries the texts; the selector paints it.
class Segment final : public QAbstractButton {
public:
    Segment(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        // The selector itself takes the focus, so Tab stops once and not at each segment.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TranslucentBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override {}
    bool hitButton(const QPoint& pos) const override {
        QPainterPath capsule;
        const QRectF bounds(rect());
        capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        // Tests the centre of the pixel. In a 26 × 18 segment the corner radius is 9, so pixel (0,
        // 0) lies about 12 from the corner's centre and does not count as a hit.
        return capsule.contains(QPointF(pos) + QPointF(0.5, 0.5));
    }
    // Checking follows the bound mode, never the click itself.
    void nextCheckState() override {}
};

// To a screen reader the selector is a list of two tabs named "Tool", which says the chosen one as
// its value and description; the segments are its tabs, the chosen one checked.
class SelectorAccessible final : public QAccessibleWidget {
public:
    explicit SelectorAccessible(GlassModeSelector* selector) : QAccessibleWidget(selector, QAccessible::PageTabList) {}

    // Read from the selection on each request, so no copy has to be kept up to date.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return L(keyOf(static_cast<GlassModeSelector*>(widget())->selection()));
        return QAccessibleWidget::text(t);
    }
};

class SegmentAccessible final : public QAccessibleWidget {
public:
    explicit SegmentAccessible(QAbstractButton* segment) : QAccessibleWidget(segment, QAccessible::PageTab) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* button = static_cast<QAbstractButton*>(widget());
        // A tab is usually reported as selected and a button as checked; both are set from the
        // same flag so that they cannot disagree.
        s.checkable = true;
        s.checked = button->isChecked();
        s.selectable = true;
        s.selected = button->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    // Goes through click(), so a press from a screen reader takes the same path as the mouse and
    // ends in choose.
    void doAction(const QString& name) override {
        if (name == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
    }
};

// Qt offers this factory objects of other classes too; null leaves those to the other factories.
// Segment has no Q_OBJECT macro, so qobject_cast cannot tell it apart and dynamic_cast is used.
QAccessibleInterface* selectorAccessible(const QString&, QObject* object) {
    if (auto* selector = qobject_cast<GlassModeSelector*>(object))
        return new SelectorAccessible(selector);
    if (auto* segment = dynamic_cast<Segment*>(object))
        return new SegmentAccessible(segment);
    return nullptr;
}

// To be called after m_selection has changed, because the description is read back from
// selection(). Skipped while no accessibility client is active.
void announce(GlassModeSelector* selector) {
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent description(selector, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&description);
}

} // namespace

GlassModeSelector::GlassModeSelector(QWidget* parent)
    : QWidget(parent), m_clock(&MotionClock::system()),
      m_highlight(Spring(kSpringResponse, kSpringDampingFraction)) {
    // A static local, so the factory is installed once per process however many selectors are
    // made.
    static const bool accessibleInstalled = (QAccessible::installFactory(selectorAccessible), true);
    Q_UNUSED(accessibleInstalled);
    setFocusPolicy(Qt::TabFocus);
    kit::FocusRingOverlay::setOutline(this, {.radius = kit::FocusRingOverlay::kCapsule});
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    for (Mode mode : kAllToolPanelModes) {
        auto* segment = new Segment(this);
        segment->setGeometry(segmentRect(mode).toRect());
        // clicked and not toggled: setChecked emits toggled as well, so changes made by the code
        // would come back as choices of the user.
        connect(segment, &QAbstractButton::clicked, this, [this, mode] { choose(mode); });
        m_segments[indexOf(mode)] = segment;
    }
    m_highlight.jumpTo(segmentRect(m_selection));
    m_segments[indexOf(m_selection)]->setChecked(true);
    // Only after the loop, since it writes to the buttons stored there.
    retranslate();
    connect(&L10n::shared(), &L10n::changed, this, &GlassModeSelector::retranslate);
}

void GlassModeSelector::setMotionClock(MotionClock* clock) {
    // The pending id belongs to the old clock and has to be cancelled there. The highlight jumps
    // to its place because its motion was timed by that clock.
    if (m_frame)
        m_clock->cancel(*std::exchange(m_frame, std::nullopt));
    m_clock = clock != nullptr ? clock : &MotionClock::system();
    m_highlight.jumpTo(segmentRect(m_selection));
    update();
}

// With the current sizes grammar stands at x = 3 and translation at 3 + 28 = 31, both 26 × 18 and
// 3 from the top.
QRectF GlassModeSelector::segmentRect(Mode mode) {
    return {kInset + qreal(indexOf(mode)) * (kSegmentWidth + kSpacing), kInset, kSegmentWidth, kSegmentHeight};
}

QSize GlassModeSelector::sizeHint() const {
    // 6 + 52 + 2 = 60 wide and 6 + 18 = 24 high.
    return {int(2 * kInset + 2 * kSegmentWidth + kSpacing), int(2 * kInset + kSegmentHeight)};
}

QAbstractButton* GlassModeSelector::segment(Mode mode) const { return m_segments[indexOf(mode)]; }

QRectF GlassModeSelector::highlightRect() const { return m_highlight.valueAt(m_clock->now()); }

bool GlassModeSelector::isAnimating() const { return m_highlight.isMovingAt(m_clock->now()); }

QColor GlassModeSelector::iconColor(Mode mode) const {
    // The colours travel with the highlight: an icon is as selected as the highlight is near it.
    const qreal distance = kSegmentWidth + kSpacing;
    // The segment centres are at 16 and 44, so 28 apart. With the highlight's centre at 23,
    // grammar is 7 away and gets 0.75, translation is 21 away and gets 0.25. The clamp covers a
    // spring that runs past its target, where the offset exceeds 28.
    const qreal offset = std::abs(highlightRect().center().x() - segmentRect(mode).center().x());
    const qreal nearness = std::clamp(1 - offset / distance, 0.0, 1.0);
    return mix(Color::sandA9().resolved(), Color::sandA12().resolved(), nearness);
}

void GlassModeSelector::setSelection(Mode mode) {
    if (mode == m_selection)
        return;
    m_selection = mode;
    // The jump ends any motion, so the repaint waiting for it is no longer needed.
    if (m_frame)
        m_clock->cancel(*std::exchange(m_frame, std::nullopt));
    m_highlight.jumpTo(segmentRect(mode));
    for (Mode each : kAllToolPanelModes)
        segment(each)->setChecked(each == mode);
    update();
    announce(this);
}

void GlassModeSelector::choose(Mode mode) {
    // Also reached by a click on the segment already chosen, which stays checked because
    // nextCheckState does nothing.
    if (mode == m_selection)
        return;
    m_selection = mode;
    for (Mode each : kAllToolPanelModes)
        segment(each)->setChecked(each == mode);
    if (platform::AppearanceValue::reduceMotion()) {
        m_highlight.jumpTo(segmentRect(mode));
    } else {
        // Starts from wherever the highlight is now, so a choice made in mid-motion turns it
        // around.
        m_highlight.animateTo(segmentRect(mode), m_clock->now());
        scheduleFrame();
    }
    update();
    announce(this);
    // Emitted last, when all state is already new. A listener that answers with setSelection for
    // the same mode returns at its first test and does not cut the motion short.
    emit selectionChanged(mode);
}

void GlassModeSelector::scheduleFrame() {
    if (m_frame)
        return;
    m_frame = m_clock->callAfter(MotionClock::kFrameInterval, this, [this] {
        // Must be empty before scheduleFrame runs again, or it would return at once and the motion
        // would stop being painted.
        m_frame.reset();
        update();
        if (isAnimating())
            scheduleFrame();
    });
}

// Runs once at construction and again at each language change, since tooltips and accessible names
// hold finished strings.
void GlassModeSelector::retranslate() {
    setAccessibleName(L(QStringLiteral("popup.tool")));
    for (Mode mode : kAllToolPanelModes) {
        segment(mode)->setToolTip(L(keyOf(mode)));
        segment(mode)->setAccessibleName(L(keyOf(mode)));
    }
}

void GlassModeSelector::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        // The arrows name a side and do not wrap: Left on grammar changes nothing, yet the key
        // still counts as handled.
        choose(Mode::grammar);
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        choose(Mode::translation);
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose(m_selection == Mode::grammar ? Mode::translation : Mode::grammar);
        break;
    default:
        // The base class ignores keys it has no use for, so they travel on to the parent;
        // returning here skips the accept below.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void GlassModeSelector::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is centred on the outline, so moving it in by half the border, 0.25 on each side,
    // keeps the whole stroke inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2,
                                                   -kBorderWidth / 2);
    painter.setPen(QPen(Material::glassBorder().resolved(), kBorderWidth));
    painter.setBrush(Material::glass().resolved());
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);

    // Painted after the capsule and before the icons, so it tints the glass and leaves the icons
    // on top.
    const QRectF highlight = highlightRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Color::sandA4().resolved());
    painter.drawRoundedRect(highlight, highlight.height() / 2, highlight.height() / 2);

    for (Mode mode : kAllToolPanelModes) {
        const QRectF box = segmentRect(mode);
        painter.save();
        // Moves the origin to the icon's top-left corner: for grammar the centre (16, 12) less 7
        // each way gives (9, 5). The save and restore around it keep the shift from adding up over
        // the loop.
        painter.translate(box.center() - QPointF(kIconSize / 2, kIconSize / 2));
        icons::VaskIconPainter::paintViewLayers(painter, icons::resolvedLayers(iconOf(mode), icons::VaskIconWeight::outline),
                                                kIconSize / icons::kGridSize, kIconStrokeWidth, iconColor(mode));
        painter.restore();
    }
}

} // namespace vontel::widgets
