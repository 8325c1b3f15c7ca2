#include "AccessibilityService.h"

#include <QDir>
#include <QFileInfo>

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
// Every Chromium build ships this resource next to its executable.
const QString kChromiumMarkerFile = QStringLiteral("chrome_100_percent.pak");
// Scales an application can run at: GTK's are whole numbers, Qt's any factor; a measured ratio is taken
// to the nearest step, which absorbs a window manager's frame that one side counts and the other not.
constexpr double kScaleStep = 0.25;
constexpr double kMaxSourceScale = 4;

} // namespace

AccessibilityService::AccessibilityService(platform::Accessibility& accessibility, platform::WindowManager& windows,
                                           const platform::ScreenInfo& screens, QString procRoot)
    : m_accessibility(accessibility), m_windows(windows), m_screens(screens), m_procRoot(std::move(procRoot)) {}

void AccessibilityService::beginCapture() { m_capture.emplace(); }

void AccessibilityService::endCapture() { m_capture.reset(); }

void AccessibilityService::refreshFocusedElement() {
    if (!m_capture || !m_capture->element)
        return;
    m_capture->element.reset();
    m_capture->searched = false;
}

bool AccessibilityService::isTrusted() {
    if (m_capture && m_capture->trusted)
        return *m_capture->trusted;
    const bool trusted = m_accessibility.isTrusted();
    if (m_capture)
        m_capture->trusted = trusted;
    return trusted;
}

void AccessibilityService::requestTrust() {
    m_accessibility.enableToolkitAccessibility();
    if (m_capture)
        m_capture->trusted.reset();
}

AccessibilityService::ActiveWindow AccessibilityService::activeWindow() {
    if (m_capture && m_capture->active)
        return *m_capture->active;
    ActiveWindow active;
    active.window = m_windows.activeWindow();
    if (active.window)
        active.processId = m_windows.processId(*active.window);
    if (m_capture)
        m_capture->active = active;
    return active;
}

std::unique_ptr<platform::AccessibleElement> AccessibilityService::findFocusedElement() {
    const ActiveWindow active = activeWindow();
    // A window that names no process (Xt, Motif, Java, a remote client) cannot be matched to an
    // application on the bus: any element found would be another window's.
    if (active.window && !active.processId)
        return nullptr;
    return m_accessibility.focusedElement(active.processId);
}

const platform::AccessibleElement* AccessibilityService::focusedElement(
    std::unique_ptr<platform::AccessibleElement>& holder) {
    if (!m_capture) {
        holder = findFocusedElement();
        return holder.get();
    }
    if (!m_capture->searched) {
        m_capture->element = findFocusedElement();
        m_capture->searched = true;
    }
    return m_capture->element.get();
}

std::optional<QString> AccessibilityService::getSelectedText() {
    std::unique_ptr<platform::AccessibleElement> holder;
    const auto* element = focusedElement(holder);
    if (!element)
        return std::nullopt;
    auto text = element->selectedText();
    if (!text || text->isEmpty())
        return std::nullopt;
    return text;
}

bool AccessibilityService::hasFocusedElement() {
    std::unique_ptr<platform::AccessibleElement> holder;
    return focusedElement(holder) != nullptr;
}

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

double AccessibilityService::sourceScale(const platform::AccessibleElement& element) {
    if (m_capture && m_capture->sourceScale)
        return *m_capture->sourceScale;
    const std::optional<platform::WindowId> window = activeWindow().window;
    const double scale = sourceScale(element.windowFrame(), window ? m_windows.geometry(*window) : std::nullopt);
    if (m_capture)
        m_capture->sourceScale = scale;
    return scale;
}

std::optional<BottomLeftRect> AccessibilityService::validated(const ApplicationRect& rect,
                                                              const platform::AccessibleElement& owner) {
    return validatedScreenRect(rect, sourceScale(owner), m_screens.screens());
}

std::optional<BottomLeftRect> AccessibilityService::characterBounds(const platform::AccessibleElement& element,
                                                                    int offset,
                                                                    const platform::AccessibleElement& focused) {
    const auto bounds = element.boundsForRange(platform::TextRange{offset, offset + 1});
    return bounds ? validated(*bounds, focused) : std::nullopt;
}

std::optional<BottomLeftRect> AccessibilityService::boundsForSelectedTextRange(const platform::AccessibleElement& element,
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
    unite(characterBounds(element, range->start, focused));
    if (range->length() < 2)
        return bounds;
    unite(characterBounds(element, range->end - 1, focused));
    // Over several lines, the first runs on to its end and the last starts at the left: either may be
    // wider than the ends show. A line break at the end of a line may have no extents of its own.
    const auto firstLine = element.lineAt(range->start);
    if (!firstLine || firstLine->end >= range->end)
        return bounds;
    auto firstLineEnd = characterBounds(element, firstLine->end - 1, focused);
    if (!firstLineEnd && firstLine->end - 2 > range->start)
        firstLineEnd = characterBounds(element, firstLine->end - 2, focused);
    unite(firstLineEnd);
    const auto lastLine = element.lineAt(range->end - 1);
    if (lastLine && lastLine->start > range->start && lastLine->start < range->end - 1)
        unite(characterBounds(element, lastLine->start, focused));
    return bounds;
}

std::optional<BottomLeftRect> AccessibilityService::getSelectionBounds() {
    std::unique_ptr<platform::AccessibleElement> holder;
    const platform::AccessibleElement* focused = focusedElement(holder);
    const platform::AccessibleElement* element = focused;
    // The focused element may be a leaf inside the text that holds the selection (a paragraph of a web
    // page): look for the nearest element with a selection, the focused one first.
    std::unique_ptr<platform::AccessibleElement> ancestor;
    for (int tried = 0; tried < kMaxAncestorWalk && element; ++tried) {
        if (auto bounds = boundsForSelectedTextRange(*element, *focused))
            return bounds;
        ancestor = element->parent();
        element = ancestor.get();
    }
    return std::nullopt;
}

std::optional<BottomLeftRect> AccessibilityService::getCaretBounds() {
    std::unique_ptr<platform::AccessibleElement> holder;
    const auto* element = focusedElement(holder);
    if (!element)
        return std::nullopt;
    const auto caret = element->selectedTextRange();
    if (!caret || caret->length() != 0)
        return std::nullopt;
    // At the end of a line or of the text no character follows the caret: the one before it then.
    if (auto bounds = characterBounds(*element, caret->start, *element))
        return bounds;
    return caret->start > 0 ? characterBounds(*element, caret->start - 1, *element) : std::nullopt;
}

std::optional<BottomLeftRect> AccessibilityService::getFocusedElementFrame() {
    std::unique_ptr<platform::AccessibleElement> holder;
    const auto* element = focusedElement(holder);
    if (!element)
        return std::nullopt;
    const auto reported = element->frame();
    if (!reported)
        return std::nullopt;
    const auto frame = validated(*reported, *element);
    if (frame && (frame->width > kMaxFocusedFrameWidth || frame->height > kMaxFocusedFrameHeight))
        return std::nullopt;
    return frame;
}

bool AccessibilityService::focusedElementIsTerminal() {
    std::unique_ptr<platform::AccessibleElement> holder;
    const auto* element = focusedElement(holder);
    return element && element->isTerminal();
}

bool AccessibilityService::isChromiumBased(qint64 processId) const {
    if (processId <= 0)
        return false;
    // The path is built from the number alone, so nothing a window sets can point it elsewhere.
    const QFileInfo exe(m_procRoot + QLatin1Char('/') + QString::number(processId) + QStringLiteral("/exe"));
    const QString target = exe.symLinkTarget();
    if (target.isEmpty())
        return false;
    return QFileInfo(QFileInfo(target).absoluteDir(), kChromiumMarkerFile).isFile();
}

bool AccessibilityService::wakeChromiumAccessibilityIfNeeded() {
    const auto processId = activeWindow().processId;
    if (!processId || !isChromiumBased(*processId))
        return false;
    // Chromium builds its accessibility tree once toolkit accessibility is announced on the bus.
    m_accessibility.enableToolkitAccessibility();
    return true;
}

} // namespace vontel
