#include "AccessibilityService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <cmath>

namespace vontel {

using platform::ApplicationRect;
using platform::BottomLeftRect;
using platform::DeviceRect;

namespace {

// The focused element and up to eleven of its ancestors.
constexpr int kMaxAncestorWalk = 12;
// A larger focused element is a whole document or web area: its frame says nothing about the selection.
constexpr double kMaxFocusedFrameWidth = 800;
constexpr double kMaxFocusedFrameHeight = 600;
// Lines counted down a selection whose application reports them all at one height, when its text area
// does not tell how many show.
constexpr int kMaxCountedLines = 60;
// Every Chromium build ships this resource next to its executable.
const QString kChromiumMarkerFile = QStringLiteral("chrome_100_percent.pak");
// Scales an application can run at: GTK's are whole numbers, Qt's any factor; a measured ratio is taken
// to the nearest step, which absorbs a window manager's frame that one side counts and the other not.
constexpr double kScaleStep = 0.25;
constexpr double kMaxSourceScale = 4;

bool chromiumBased(const QString& procRoot, qint64 processId) {
    if (processId <= 0)
        return false;
    // The path is built from the number alone, so nothing a window sets can point it elsewhere.
    const QFileInfo exe(procRoot + QLatin1Char('/') + QString::number(processId) + QStringLiteral("/exe"));
    const QString target = exe.symLinkTarget();
    if (target.isEmpty())
        return false;
    return QFileInfo(QFileInfo(target).absoluteDir(), kChromiumMarkerFile).isFile();
}

} // namespace

// The questions of one capture, with what they found. Touched only where the accessibility interface takes
// its work, one read after another.
class AccessibilityService::Session {
public:
    Session(platform::Accessibility& accessibility, Desktop desktop)
        : m_accessibility(accessibility), m_desktop(std::move(desktop)), m_window(m_desktop.window) {}

    bool isTrusted() {
        if (!m_trusted)
            m_trusted = m_accessibility.isTrusted();
        return *m_trusted;
    }

    void refresh() {
        m_element.reset();
        m_searched = false;
        m_scale.reset();
    }

    // A window just shown may still be settling on the server: its size as of this question.
    void setWindowGeometry(const std::optional<DeviceRect>& geometry) {
        if (geometry == m_desktop.windowGeometry)
            return;
        m_desktop.windowGeometry = geometry;
        m_scale.reset();
    }

    std::optional<QString> selectedText() {
        const auto* focused = element();
        if (!focused)
            return std::nullopt;
        auto text = focused->selectedText();
        if (!text || text->isEmpty())
            return std::nullopt;
        return text;
    }

    bool hasElement() { return element() != nullptr; }
    // Read on the main thread only: it does not change.
    const std::optional<platform::WindowId>& window() const { return m_window; }

    std::optional<bool> holdsText() {
        const auto* focused = element();
        if (!focused)
            return std::nullopt;
        return focused->holdsText();
    }

    bool showsOnlyCaret() {
        const auto* focused = element();
        if (!focused)
            return false;
        const auto range = focused->selectedTextRange();
        return range && range->length() == 0;
    }

    bool isTerminal() {
        const auto* focused = element();
        return focused && focused->isTerminal();
    }

    std::optional<BottomLeftRect> selectionBounds() {
        const platform::AccessibleElement* focused = element();
        if (!focused)
            return std::nullopt;
        if (auto bounds = boundsForSelectedTextRange(*focused, *focused))
            return bounds;
        // In a web page a text field is one character of its parents' text: their selection is the whole
        // field, whatever part of it is selected. The field's caret, at one end of its selection, is nearer.
        if (caretBounds())
            return std::nullopt;
        // The focused element may be a leaf inside the text that holds the selection (a paragraph of a web
        // page): look for the nearest ancestor with a selection.
        std::unique_ptr<platform::AccessibleElement> ancestor = focused->parent();
        for (int tried = 1; tried < kMaxAncestorWalk && ancestor; ++tried) {
            if (auto bounds = boundsForSelectedTextRange(*ancestor, *focused))
                return bounds;
            ancestor = ancestor->parent();
        }
        return std::nullopt;
    }

    std::optional<BottomLeftRect> caretBounds() {
        const auto* focused = element();
        if (!focused)
            return std::nullopt;
        const auto caret = focused->selectedTextRange();
        if (!caret || caret->length() != 0)
            return std::nullopt;
        // At the end of a line or of the text no character follows the caret: the one before it then.
        if (auto bounds = characterBounds(*focused, caret->start, *focused))
            return bounds;
        return caret->start > 0 ? characterBounds(*focused, caret->start - 1, *focused) : std::nullopt;
    }

    std::optional<BottomLeftRect> frame() {
        const auto* focused = element();
        if (!focused)
            return std::nullopt;
        const auto reported = focused->frame();
        if (!reported)
            return std::nullopt;
        const auto frame = validated(*reported, *focused);
        if (frame && (frame->width > kMaxFocusedFrameWidth || frame->height > kMaxFocusedFrameHeight))
            return std::nullopt;
        return frame;
    }

    bool wakeChromium() {
        if (!m_desktop.processId || !chromiumBased(m_desktop.procRoot, *m_desktop.processId))
            return false;
        // Chromium builds its accessibility tree once toolkit accessibility is announced on the bus.
        m_accessibility.enableToolkitAccessibility();
        return true;
    }

    Snapshot snapshot(Reading what) {
        Snapshot found;
        found.what = what;
        found.trusted = isTrusted();
        if (!found.trusted)
            return found;
        found.element = hasElement();
        if (found.element) {
            // The capture has the text by the time it asks for the anchor; it may be long.
            if (what == Reading::focus)
                found.selectedText = selectedText();
            found.holdsText = holdsText();
            // Asked only when no selection came: whether there is none.
            if (!found.selectedText)
                found.caretOnly = showsOnlyCaret();
            found.terminal = isTerminal();
        }
        if (what != Reading::anchor)
            return found;
        // In the order the anchor takes them: what comes after the first that answers is not asked.
        if ((found.selectionBounds = selectionBounds()))
            return found;
        if ((found.caretBounds = caretBounds()))
            return found;
        found.chromiumNudged = wakeChromium();
        found.frame = frame();
        return found;
    }

private:
    const platform::AccessibleElement* element() {
        if (!m_searched) {
            m_searched = true;
            // A window that names no process (Xt, Motif, Java, a remote client) cannot be matched to an
            // application on the bus: any element found would be another window's.
            if (!m_desktop.window || m_desktop.processId)
                m_element = m_accessibility.focusedElement(m_desktop.processId);
        }
        return m_element.get();
    }

    // Of the application that owns element, which runs the active window.
    double scale(const platform::AccessibleElement& owner) {
        if (!m_scale)
            m_scale = sourceScale(owner.windowFrame(), m_desktop.windowGeometry);
        return *m_scale;
    }

    std::optional<BottomLeftRect> validated(const ApplicationRect& rect, const platform::AccessibleElement& owner) {
        return validatedScreenRect(rect, scale(owner), m_desktop.screens);
    }

    std::optional<BottomLeftRect> characterBounds(const platform::AccessibleElement& element, int offset,
                                                  const platform::AccessibleElement& focused) {
        const auto bounds = element.boundsForRange(platform::TextRange{offset, offset + 1});
        return bounds ? validated(*bounds, focused) : std::nullopt;
    }

    std::optional<BottomLeftRect> boundsForSelectedTextRange(const platform::AccessibleElement& element,
                                                             const platform::AccessibleElement& focused) {
        const auto range = element.selectedTextRange();
        if (!range || range->length() < 1)
            return std::nullopt;
        // The extents of a whole range cost the application time in its length (seconds for a long
        // document): single characters cost the same for any length. Those at the ends span the selection
        // when both are on screen; a selection scrolled partly out of view keeps the end still showing.
        std::optional<BottomLeftRect> bounds;
        const auto unite = [&bounds](const std::optional<BottomLeftRect>& box) {
            if (box)
                bounds = bounds ? bounds->united(*box) : *box;
        };
        const auto first = characterBounds(element, range->start, focused);
        unite(first);
        if (range->length() < 2)
            return bounds;
        // A selection that takes in the break ending its last line: the break may have no extents.
        auto last = characterBounds(element, range->end - 1, focused);
        if (!last && range->end - 2 > range->start)
            last = characterBounds(element, range->end - 2, focused);
        unite(last);
        // Over several lines, the first runs on to its end and the last starts at the text's edge, where
        // the first line starts: either may be wider than the ends show. Only the first line is asked for:
        // an application may take time in the offset to find a line (Chromium, over half a second at the
        // end of 200 KB). A line break at the end of a line may have no extents of its own.
        const auto firstLine = element.lineAt(range->start);
        if (!firstLine || firstLine->end >= range->end)
            return bounds;
        auto firstLineEnd = characterBounds(element, firstLine->end - 1, focused);
        if (!firstLineEnd && firstLine->end - 2 > range->start)
            firstLineEnd = characterBounds(element, firstLine->end - 2, focused);
        unite(firstLineEnd);
        if (firstLine->start < range->start)
            unite(characterBounds(element, firstLine->start, focused));
        // Qt 5's plain text views report every character at the first line's height: the lines the
        // selection covers are counted then, as far down as the text shows, and the anchor made that tall.
        if (bounds && first && last && last->y >= first->y)
            bounds = downOverTheLines(element, *range, *firstLine, *bounds, *first, focused);
        return bounds;
    }

    BottomLeftRect downOverTheLines(const platform::AccessibleElement& element, platform::TextRange range,
                                    platform::TextRange firstLine, BottomLeftRect bounds,
                                    const BottomLeftRect& first, const platform::AccessibleElement& focused) {
        const auto reportedFrame = element.frame();
        const auto frame = reportedFrame ? validated(*reportedFrame, focused) : std::nullopt;
        const double top = first.maxY();
        const double lowest = frame ? std::max(frame->y, top - kMaxCountedLines * first.height)
                                    : top - kMaxCountedLines * first.height;
        double bottom = first.y;
        for (platform::TextRange line = firstLine; line.end < range.end && bottom > lowest;) {
            // Qt's lines leave out the break that ends them.
            auto next = element.lineAt(line.end);
            if (!next && line.end + 1 < range.end)
                next = element.lineAt(line.end + 1);
            if (!next || next->start < line.end)
                break;
            bottom -= first.height;
            line = *next;
        }
        bottom = std::max(bottom, lowest);
        if (bottom < bounds.y) {
            bounds.height = bounds.maxY() - bottom;
            bounds.y = bottom;
        }
        return bounds;
    }

    platform::Accessibility& m_accessibility;
    Desktop m_desktop;
    const std::optional<platform::WindowId> m_window;
    std::optional<bool> m_trusted;
    bool m_searched = false;
    std::unique_ptr<platform::AccessibleElement> m_element;
    std::optional<double> m_scale;
};

AccessibilityService::AccessibilityService(platform::Accessibility& accessibility, platform::WindowManager& windows,
                                           const platform::ScreenInfo& screens, QString procRoot)
    : m_accessibility(accessibility), m_windows(windows), m_screens(screens), m_procRoot(std::move(procRoot)),
      m_alive(std::make_shared<quint64>(0)) {}

AccessibilityService::~AccessibilityService() = default;

AccessibilityService::Desktop AccessibilityService::desktop() const {
    Desktop desktop;
    desktop.window = m_windows.activeWindow();
    if (desktop.window) {
        desktop.processId = m_windows.processId(*desktop.window);
        desktop.windowGeometry = m_windows.geometry(*desktop.window);
    }
    desktop.screens = m_screens.screens();
    desktop.procRoot = m_procRoot;
    return desktop;
}

void AccessibilityService::beginCapture() {
    endCapture();
    m_capture = std::make_shared<Session>(m_accessibility, desktop());
}

void AccessibilityService::endCapture() {
    m_capture.reset();
    m_snapshot.reset();
    m_refresh = false;
    ++*m_alive;
}

void AccessibilityService::refreshFocusedElement() {
    // Applied by the next read, on the thread that reads: one may be out now.
    if (m_capture)
        m_refresh = true;
}

void AccessibilityService::read(Reading what, QObject* context, std::function<void()> ready) {
    if (!m_capture)
        beginCapture();
    const std::shared_ptr<Session> session = m_capture;
    const bool refresh = std::exchange(m_refresh, false);
    const std::optional<DeviceRect> geometry = m_capture->window() ? m_windows.geometry(*m_capture->window())
                                                                   : std::nullopt;
    const quint64 generation = *m_alive;
    // Made here, on the main thread; only ever looked at there.
    QPointer<QObject> receiver(context);
    std::weak_ptr<quint64> alive = m_alive;
    m_accessibility.post([this, session, refresh, geometry, what, generation, receiver, alive,
                          ready = std::move(ready)] {
        if (refresh)
            session->refresh();
        session->setWindowGeometry(geometry);
        Snapshot found = session->snapshot(what);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, generation, receiver, alive, ready, found = std::move(found)] {
                // The service, its capture or the receiver may have gone meanwhile.
                const auto current = alive.lock();
                if (!current || *current != generation || !receiver)
                    return;
                m_trusted = found.trusted;
                m_snapshot = found;
                ready();
            },
            Qt::QueuedConnection);
    });
}

bool AccessibilityService::isTrusted() const { return m_snapshot ? m_snapshot->trusted : m_trusted; }

void AccessibilityService::readTrust(QObject* context, std::function<void(bool)> ready) {
    QPointer<QObject> receiver(context);
    std::weak_ptr<quint64> alive = m_alive;
    platform::Accessibility& accessibility = m_accessibility;
    m_accessibility.post([this, &accessibility, receiver, alive, ready = std::move(ready)] {
        const bool trusted = accessibility.isTrusted();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, receiver, alive, ready, trusted] {
                if (!alive.lock() || !receiver)
                    return;
                m_trusted = trusted;
                ready(trusted);
            },
            Qt::QueuedConnection);
    });
}

void AccessibilityService::requestTrust() { m_accessibility.enableToolkitAccessibility(); }

std::optional<QString> AccessibilityService::getSelectedText() const { return found(&Snapshot::selectedText); }

bool AccessibilityService::hasFocusedElement() const { return found(&Snapshot::element); }

std::optional<BottomLeftRect> AccessibilityService::getSelectionBounds() const {
    return found(&Snapshot::selectionBounds);
}

std::optional<BottomLeftRect> AccessibilityService::getCaretBounds() const { return found(&Snapshot::caretBounds); }

std::optional<BottomLeftRect> AccessibilityService::getFocusedElementFrame() const { return found(&Snapshot::frame); }

bool AccessibilityService::focusedElementIsTerminal() const { return found(&Snapshot::terminal); }

std::optional<bool> AccessibilityService::focusedElementHoldsText() const { return found(&Snapshot::holdsText); }

bool AccessibilityService::focusedElementShowsOnlyItsCaret() const { return found(&Snapshot::caretOnly); }

std::optional<BottomLeftRect> AccessibilityService::validatedScreenRect(const ApplicationRect& rect,
                                                                       double sourceScale,
                                                                       const std::vector<platform::Screen>& screens) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height) || !(rect.width > 0) || !(rect.height > 0))
        return std::nullopt;
    if (screens.empty())
        return std::nullopt;
    const DeviceRect device{rect.x * sourceScale, rect.y * sourceScale, rect.width * sourceScale,
                            rect.height * sourceScale};
    const BottomLeftRect converted = platform::fromDevice(device, screens);
    // Corners on two screens that leave a gap between them in points can cross over.
    if (!(converted.width > 0) || !(converted.height > 0))
        return std::nullopt;
    for (const auto& screen : screens) {
        if (converted.intersects(screen.frame))
            return converted;
    }
    return std::nullopt;
}

double AccessibilityService::sourceScale(const std::optional<ApplicationRect>& onBus,
                                         const std::optional<DeviceRect>& onServer) {
    // The width: a title bar that one side counts changes the height far more.
    if (!onBus || !onServer || !(onBus->width > 0) || !(onServer->width > 0))
        return 1;
    const double ratio = std::round(onServer->width / onBus->width / kScaleStep) * kScaleStep;
    return ratio >= 1 && ratio <= kMaxSourceScale ? ratio : 1;
}

bool AccessibilityService::isChromiumBased(qint64 processId) const { return chromiumBased(m_procRoot, processId); }

bool AccessibilityService::wakeChromiumAccessibilityIfNeeded() const { return found(&Snapshot::chromiumNudged); }

} // namespace vontel
