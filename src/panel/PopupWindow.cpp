/*
 * Keeps at most one PopupPanel on the screen: opens it beside a selection or where it was left,
 * resizes it as its content reports heights, moves it when screens change, and closes it. m_frame
 * is the visible panel without its shadow, measured from the top left; the placement functions
 * work from the bottom left, and the two are converted through primaryHeight(). Frames reach the
 * window through applyGeometry(), which notes each expected position so that panelMoved() can tell
 * the program's moves from a drag. The monitors are installed last in show() and removed before a
 * panel is dropped.
 */
#include "PopupWindow.h"

#include "core/UserDefaults.h"
#include "panel/content/AnswerDocument.h"
#include "kit/screens/ScreenChanges.h"
#include "kit/screens/ScreenPlacement.h"
#include "markdown/highlight/HighlightJsEngine.h"
#include "panel/PopupPanel.h"
#include "panel/QtPanelClock.h"
#include "platform/Appearance.h"
#include "platform/qt/QtScreenInfo.h"
#include "state/AppState.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWindow>

#include <algorithm>

#include <cmath>

namespace vontel::panel {

using platform::BottomLeftRect;

namespace {

// Programmatic moves whose events are still expected; more than this are never outstanding.
constexpr qsizetype kMaxOutstandingMoves = 16;

// A missing, non-numeric, infinite or NaN entry counts as not stored. The finite check is needed
// because Qt parses the text "inf" as a valid double.
std::optional<double> number(const QSettings& settings, const char* key) {
    const QVariant value = settings.value(QLatin1String(key));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double result = value.toDouble(&ok);
    if (!ok || !std::isfinite(result))
        return std::nullopt;
    return result;
}

// Position and size are rounded separately, so the far edge can be off by a pixel: x 10.5 with
// width 100.5 becomes 11 and 101, ending at 112 instead of 111.
QRect pixels(const platform::TopLeftRect& rect) {
    return {int(std::lround(rect.x)), int(std::lround(rect.y)), int(std::lround(rect.width)),
            int(std::lround(rect.height))};
}

// Built on first use and kept until the program exits, because windows hold only a pointer to it.
const platform::ScreenInfo& qtScreens() {
    static const platform::QtScreenInfo screens;
    return screens;
}

} // namespace

// The defaults are filled in while m_services is initialised, since m_transitions takes a
// reference to the clock. m_services must therefore stay declared before m_transitions.
PopupWindow::PopupWindow(Services services, QObject* parent)
    : AbstractPopupWindow(parent),
      m_services([&] {
          if (!services.clock)
              services.clock = std::make_unique<QtPanelClock>();
          if (!services.clickMonitor)
              services.clickMonitor = platform::OutsideClickMonitor::create();
          if (!services.screens)
              services.screens = &qtScreens();
          if (!services.compositing)
              services.compositing = platform::CompositingWatch::create();
          if (!services.openSettings)
              services.openSettings = [] { return UserDefaults::open(); };
          return std::move(services);
      }()),
      m_transitions(*this, *m_services.clock) {
    // The flag is checked again here, so a click still reported after removeClickMonitor()
    // dismisses nothing.
    connect(m_services.clickMonitor.get(), &platform::OutsideClickMonitor::clickedOutside, this, [this] {
        if (m_hasClickMonitor)
            dismiss();
    });
    // Qt's screens are the desktop's whatever screen service the window reads them through.
    kit::followScreenChanges(this, [this] { screensChanged(); });
    connect(m_services.compositing.get(), &platform::CompositingWatch::activeChanged, this, [this](bool active) {
        if (!m_panel)
            return;
        // The window gains or loses the shadow's margins around the panel, which stays put.
        m_panel->setComposited(active);
        // The earlier value is put back rather than false, because this signal may arrive while a
        // transition has the flag set.
        const bool updating = m_transitions.isUpdatingPanelFrame();
        m_transitions.setUpdatingPanelFrame(true);
        applyGeometry();
        m_transitions.setUpdatingPanelFrame(updating);
    });
}

// Replaces the width, pin and dismissal callbacks in the given services. They hold the state
// weakly: once it is gone, the width is the default and the panel counts as unpinned.
std::unique_ptr<PopupWindow> PopupWindow::forState(AppState& state, Services services) {
    const QPointer<AppState> weak(&state);
    services.toolPanelWidth = [weak] { return weak ? weak->toolPanelWidth() : kDefaultPanelWidth; };
    services.isPinned = [weak] { return weak && weak->isPinned(); };
    services.dismissPopup = [weak] {
        if (weak)
            weak->dismissPopup();
    };
    return std::make_unique<PopupWindow>(std::move(services));
}

// Deletes the panel at once instead of through the event loop, after the monitors and transitions
// that could still reach it have stopped. Unlike close(), this does not store the height.
PopupWindow::~PopupWindow() {
    removeMonitors();
    m_transitions.cancel();
    delete m_panel.data();
}

// An open panel is replaced, not reused. The new one is measured and given its frame while still
// hidden, so it does not appear in one place and jump to another.
void PopupWindow::show(const std::optional<BottomLeftRect>& anchor) {
    removeMonitors();
    if (m_panel) {
        m_transitions.cancel();
        m_transitions.setUpdatingPanelFrame(false);
        // Stored before remembered() reads the settings below, so the new opening already knows
        // the height of the panel it replaces.
        settings()->setValue(QLatin1String(kLastHeightKey), m_frame.height);
        dropPanel();
    }

    const Desktop screens = desktop();
    const RememberedPanel memory = remembered();
    const PanelOpening opening = panelOpening(anchor, screens, memory);
    // Kept in top-left coordinates, so screensChanged() can convert it again with whatever height
    // the primary screen has by then.
    m_selection.reset();
    if (opening.anchored)
        m_selection = platform::toTopLeft(*anchor, primaryHeight());
    m_growthEdge = opening.growthEdge;
    m_maximumPanelHeight = opening.maximumHeight;

    // Heights reported by this panel's content only; a late one from an earlier panel is dropped.
    const quint64 generation = ++m_panelGeneration;
    PanelContentContext context;
    context.maximumPanelHeight = m_maximumPanelHeight;
    // Queued even on the same thread, so a height reported while the content is being built or
    // laid out is handled only after show() has returned. If a panel of generation 4 reports and
    // generation 5 has opened by then, the height is ignored.
    context.onContentHeightChange = [window = QPointer<PopupWindow>(this), generation](double height) {
        QMetaObject::invokeMethod(
            window.data(),
            [window, generation, height] {
                if (window && window->m_panelGeneration == generation)
                    window->resizePanel(height);
            },
            Qt::QueuedConnection);
    };
    std::unique_ptr<QWidget> content = m_services.makeContent ? m_services.makeContent(context) : nullptr;
    if (!content)
        content = std::make_unique<QWidget>();

    // The content's minimum can widen the panel beyond the tool's width. A plain QWidget without a
    // layout hints -1, which the maximum discards.
    const double wantedWidth = std::max(toolPanelWidth(), double(content->minimumSizeHint().width()));
    const int widthPixels = int(std::lround(panelWidth(wantedWidth, opening.screen.visibleFrame)));
    const double fittingHeight =
        content->hasHeightForWidth() ? content->heightForWidth(widthPixels) : content->sizeHint().height();
    const BottomLeftRect frame = openingFrame(opening, wantedWidth, fittingHeight, screens, memory);
    // Later width changes are laid out around this x, until a drag or a screen change sets
    // another.
    m_centerX = opening.anchored ? opening.anchored->centerX : frame.x + frame.width / 2;

    auto* panel = new PopupPanel(std::move(content), platform::AppearanceValue::isDark());
    platform::AppearanceValue::follow(panel, [panel] { panel->setDark(platform::AppearanceValue::isDark()); });
    // Must come before the frame is set: the shadow's margins depend on it, and applyGeometry()
    // adds them to the window.
    panel->setComposited(m_services.compositing->isActive());
    panel->setContentOverflows(std::ceil(fittingHeight) > m_maximumPanelHeight);
    connect(panel, &PopupPanel::moved, this, &PopupWindow::panelMoved);
    connect(panel, &PopupPanel::dragStarted, this, [this] { m_userDragging = true; });
    // Set before setPanelFrame(), which does nothing without a panel.
    m_panel = panel;
    m_transitions.setUpdatingPanelFrame(true);
    setPanelFrame(frame);
    m_transitions.setUpdatingPanelFrame(false);

    // Cleared before showing, so isPanelVisible() counts the new panel as visible until its first
    // expose event. The filter goes on after show() because windowHandle() is null until the
    // native window exists.
    m_panelExposed = false;
    panel->show();
    if (QWindow* shown = panel->windowHandle())
        shown->installEventFilter(this);
    panel->raise();
    panel->activateWindow();
    installMonitors();
}

void PopupWindow::expectAnswer() {
    markdown::HighlightJsEngine::warmUp();
}

// Builds, lays out and paints a throwaway content off screen, so that what Qt loads on a first
// layout and paint, such as fonts, is ready before show(). Nothing made here is kept. The context
// carries no height callback, so the content must work without one.
void PopupWindow::prepare() {
    if (m_panel || !m_services.makeContent)
        return;
    const Desktop screens = desktop();
    const Screen screen = preferredScreen(screens, remembered());
    PanelContentContext context;
    context.maximumPanelHeight = heightCap(screen.visibleFrame);
    const std::unique_ptr<QWidget> content = m_services.makeContent(context);
    if (!content)
        return;
    const int width = int(std::lround(
        panelWidth(std::max(toolPanelWidth(), double(content->minimumSizeHint().width())), screen.visibleFrame)));
    const int height = content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
    // A height hint of 0 or -1 would give a null image, which cannot be painted on.
    content->resize(width, std::max(1, height));
    QImage painted(content->size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    content->render(&painted);
}

// May be called with no panel open. The height is stored before the panel is dropped, and is the
// last one applied, even if a transition was still on its way to another.
void PopupWindow::close() {
    removeMonitors();
    if (!m_panel)
        return;
    m_transitions.cancel();
    m_transitions.setUpdatingPanelFrame(false);
    settings()->setValue(QLatin1String(kLastHeightKey), m_frame.height);
    dropPanel();
}

bool PopupWindow::isPanelVisible() const {
    // On the screen, not merely not hidden: the window manager takes a panel left on another
    // virtual desktop off the screen, where updating it in place would show the user nothing. One
    // just shown and not yet on the screen counts as visible.
    if (!m_panel || !m_panel->isVisible())
        return false;
    return !m_panelExposed || (m_panel->windowHandle() && m_panel->windowHandle()->isExposed());
}

// Passes the stored centre rather than the current frame's, so a frame that had to be shifted does
// not become the new centre.
void PopupWindow::applyLayoutWidth() {
    if (!m_panel)
        return;
    const BottomLeftRect frame = bottomLeftFrame();
    const BottomLeftRect visible = visibleFrameFor(frame, m_services.screens->screens());
    m_transitions.applyLayoutWidth(widthFrame(panelWidth(toolPanelWidth(), visible), m_centerX, frame, visible));
}

void PopupWindow::removeClickMonitor() {
    if (!m_hasClickMonitor)
        return;
    m_services.clickMonitor->stop();
    m_hasClickMonitor = false;
}

// A pinned panel is not dismissed by clicks outside it. The flag keeps start() and stop() paired
// when this is called repeatedly.
void PopupWindow::installClickMonitor() {
    if (m_hasClickMonitor || isPinned())
        return;
    m_services.clickMonitor->start();
    m_hasClickMonitor = true;
}

// Can run after close(), which leaves the generation unchanged, hence the check for a panel.
// Heights are compared in whole pixels: content of 600.2 under a cap of 600.5 needs 601 and so
// overflows.
void PopupWindow::resizePanel(double contentHeight) {
    if (m_panel)
        m_panel->setContentOverflows(std::ceil(contentHeight) > m_maximumPanelHeight);
    m_transitions.resizePanel(contentHeight);
}

// As a filter on the application this sees key events meant for any of its widgets, so
// isDismissKey() must make sure the panel is the active window. The expose event is only noted and
// goes on to the window.
bool PopupWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && m_panel && watched == m_panel->windowHandle() &&
        m_panel->windowHandle()->isExposed())
        m_panelExposed = true;
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) && isDismissKey(event)) {
        if (event->type() == QEvent::ShortcutOverride) {
            // Claimed, so no shortcut of the content takes the key before it arrives here as a press.
            event->accept();
            return true;
        }
        dismiss();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// The cast below relies on the caller having checked the type: KeyPress and ShortcutOverride are
// both QKeyEvents.
bool PopupWindow::isDismissKey(const QEvent* event) const {
    // An open menu is the key window: Escape closes it, not the panel.
    if (!m_panel || !m_panel->isActiveWindow() || QApplication::activePopupWidget() != nullptr)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Escape inside an answer goes back to the answer.
    if (key->key() == Qt::Key_Escape)
        return answerDocumentAround(QApplication::focusWidget()) == nullptr;
    // The mask ignores states such as the keypad modifier, while Ctrl+Shift+W still does not
    // match. Escape is taken above with any modifiers.
    const Qt::KeyboardModifiers modifiers =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return key->key() == Qt::Key_W && modifiers == Qt::ControlModifier;
}

// With a callback set, the panel is not closed here; whoever handles the dismissal has to call
// close().
void PopupWindow::dismiss() {
    if (m_services.dismissPopup)
        m_services.dismissPopup();
    else
        close();
}

std::optional<BottomLeftRect> PopupWindow::panelFrame() const {
    if (!m_panel)
        return std::nullopt;
    return bottomLeftFrame();
}

// Computed afresh on each call, because the same m_frame has a different bottom-left y once the
// primary screen's height changes.
BottomLeftRect PopupWindow::bottomLeftFrame() const { return platform::toBottomLeft(m_frame, primaryHeight()); }

void PopupWindow::setPanelFrame(const BottomLeftRect& frame) {
    if (!m_panel)
        return;
    m_frame = platform::toTopLeft(frame, primaryHeight());
    applyGeometry();
}

// Needs a panel; callers check. With shadow margins of 20 on each side, a 300 by 200 panel at
// (100, 50) gives a 340 by 240 window at (80, 30). Clearing the drag flag keeps moves that follow
// from being taken for the user's.
void PopupWindow::applyGeometry() {
    m_userDragging = false;
    const QRect geometry = QRect(int(std::lround(m_frame.x)), int(std::lround(m_frame.y)),
                                 int(std::lround(m_frame.width)), int(std::lround(m_frame.height)))
                               .marginsAdded(m_panel->shadowMargins());
    // A position is noted only if a move event can be expected: the window changes place, or is
    // still hidden and will be placed when shown. Dropping the oldest entry keeps events that
    // never arrive from piling up.
    if (geometry.topLeft() != m_panel->pos() || !m_panel->isVisible()) {
        m_programMoves.append(geometry.topLeft());
        if (m_programMoves.size() > kMaxOutstandingMoves)
            m_programMoves.removeFirst();
    }
    m_panel->setGeometry(geometry);
}

BottomLeftRect PopupWindow::targetFrame(double contentHeight) const {
    const BottomLeftRect frame = bottomLeftFrame();
    // The qualifier is needed: without it, the name would find this member function instead of the
    // free one.
    return panel::targetFrame(contentHeight, frame, m_growthEdge, m_maximumPanelHeight,
                              visibleFrameFor(frame, m_services.screens->screens()));
}

// Stores the top edge, not the origin's y: a frame at y 300 with height 200 stores 500. The corner
// then stays meaningful for a panel of another height.
void PopupWindow::saveTopLeft() {
    const BottomLeftRect frame = bottomLeftFrame();
    auto store = settings();
    store->setValue(QLatin1String(kTopLeftXKey), frame.x);
    store->setValue(QLatin1String(kTopLeftYKey), frame.maxY());
}

void PopupWindow::screensChanged() {
    if (!m_panel)
        return;
    // A frame in flight was computed on the old screens.
    m_transitions.cancel();
    const Desktop screens = desktop();
    const BottomLeftRect frame = bottomLeftFrame();
    std::optional<BottomLeftRect> selection;
    if (m_selection)
        selection = platform::toBottomLeft(*m_selection, primaryHeight());
    const PanelOpening opening = panelOpening(selection, screens, remembered());
    BottomLeftRect moved;
    if (opening.anchored) {
        // The selection is still in sight: the panel goes beside it again.
        m_centerX = opening.anchored->centerX;
        // The panel keeps its present size as the wanted one, and no remembered panel is passed
        // in.
        moved = openingFrame(opening, frame.width, frame.height, screens, {});
    } else {
        // Onto the screen every window that follows the screens would choose, as near as it was.
        QList<kit::ScreenArea> areas;
        // Same order as screens.screens, so the index chosen below is valid for both lists.
        for (const Screen& screen : screens.screens)
            areas.append({pixels(platform::toTopLeft(screen.frame, primaryHeight())),
                          pixels(platform::toTopLeft(screen.visibleFrame, primaryHeight()))});
        const platform::TopLeftPoint pointer = platform::toTopLeft(screens.mouse, primaryHeight());
        const std::optional<qsizetype> chosen =
            kit::screenFor(pixels(m_frame), areas, QPoint(int(std::lround(pointer.x)), int(std::lround(pointer.y))));
        const BottomLeftRect visible =
            chosen ? screens.screens[size_t(*chosen)].visibleFrame : preferredScreen(screens, {}).visibleFrame;
        // A panel taller than the new screen allows is cut to the cap: 900 under a cap of 700
        // becomes 700. m_selection is kept, so a later screen change can still put the panel back
        // beside it.
        const double cap = heightCap(visible);
        moved = keptWithin({frame.x, frame.y, panelWidth(frame.width, visible), std::min(frame.height, cap)}, visible);
        m_centerX = moved.x + moved.width / 2;
        m_growthEdge = GrowthEdge::top;
        m_maximumPanelHeight = cap;
    }
    if (opening.anchored) {
        m_growthEdge = opening.growthEdge;
        m_maximumPanelHeight = opening.maximumHeight;
    }
    // The content got its cap only when it was made, so the new one is handed over by name. A name
    // it does not declare would silently become a dynamic property.
    m_panel->content()->setProperty("maximumPanelHeight", m_maximumPanelHeight);
    const bool updating = m_transitions.isUpdatingPanelFrame();
    m_transitions.setUpdatingPanelFrame(true);
    setPanelFrame(moved);
    m_transitions.setUpdatingPanelFrame(updating);
}

// Relies on show() having called removeMonitors() first, as the click monitor is started without
// checking the flag. The key filter is installed for a pinned panel too, so the dismiss keys still
// work there.
void PopupWindow::installMonitors() {
    if (!isPinned()) {
        m_services.clickMonitor->start();
        m_hasClickMonitor = true;
    }
    if (!m_hasKeyMonitor) {
        qApp->installEventFilter(this);
        m_hasKeyMonitor = true;
    }
}

void PopupWindow::removeMonitors() {
    removeClickMonitor();
    if (m_hasKeyMonitor) {
        qApp->removeEventFilter(this);
        m_hasKeyMonitor = false;
    }
}

// Needs a panel. m_panel is cleared and the signals are cut before hiding, so nothing that hiding
// sets off is handled as if the panel were open. Deletion is deferred because a key press still
// being delivered to the panel can lead here.
void PopupWindow::dropPanel() {
    PopupPanel* panel = m_panel;
    m_panel = nullptr;
    m_programMoves.clear();
    m_userDragging = false;
    panel->disconnect(this);
    panel->hide();
    // The answer's views, documents and parse memory go with the panel.
    panel->deleteLater();
}

void PopupWindow::panelMoved() {
    if (!m_panel)
        return;
    const QPoint position = m_panel->pos();
    // Earlier entries go along with the match, since their events were merged or overtaken: with
    // A, B and C outstanding, an event at B leaves only C.
    const qsizetype index = m_programMoves.indexOf(position);
    if (index >= 0) {
        m_programMoves.remove(0, index + 1);
        return;
    }
    // A move that is neither the program's nor part of a drag leaves m_frame and the stored
    // position alone.
    if (!m_userDragging || m_transitions.isUpdatingPanelFrame())
        return;
    // Undoes the margins added in applyGeometry(): a window at (80, 30) with margins of 20 puts
    // the panel at (100, 50). The size stays as it was, with its fractions.
    const QPoint panel = position + m_panel->panelRect().topLeft();
    m_frame = platform::TopLeftRect{double(panel.x()), double(panel.y()), m_frame.width, m_frame.height};
    // Moved away by the user, it no longer belongs beside the selection.
    m_selection.reset();
    // Where the user put it, the panel widens and narrows around its own centre.
    m_centerX = m_frame.x + m_frame.width / 2;
    saveTopLeft();
}

Desktop PopupWindow::desktop() const {
    return {m_services.screens->screens(), m_services.screens->mouseLocation()};
}

RememberedPanel PopupWindow::remembered() const {
    const auto store = settings();
    RememberedPanel memory;
    memory.lastHeight = number(*store, kLastHeightKey);
    const std::optional<double> x = number(*store, kTopLeftXKey);
    const std::optional<double> y = number(*store, kTopLeftYKey);
    // One coordinate alone is no position, so both must be readable; the height is remembered
    // independently.
    if (x && y)
        memory.topLeft = platform::BottomLeftPoint{*x, *y};
    return memory;
}

// The first screen in the list is taken as the primary one, whose height both coordinate
// conversions depend on. With no screens at all, a fixed fallback height is used.
double PopupWindow::primaryHeight() const {
    const std::vector<Screen> screens = m_services.screens->screens();
    return screens.empty() ? kFallbackScreenFrame.height : screens.front().frame.height;
}

bool PopupWindow::isPinned() const { return m_services.isPinned && m_services.isPinned(); }

double PopupWindow::toolPanelWidth() const {
    return m_services.toolPanelWidth ? m_services.toolPanelWidth() : kDefaultPanelWidth;
}

// Each call opens a new object that the caller owns; QSettings writes pending changes when
// destroyed, so a one-line setValue() is stored by the end of its statement.
std::unique_ptr<QSettings> PopupWindow::settings() const { return m_services.openSettings(); }

} // namespace vontel::panel
