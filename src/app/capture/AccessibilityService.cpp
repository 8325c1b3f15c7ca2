#include "AccessibilityService.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace vontel {

using platform::BottomLeftRect;
using platform::TopLeftRect;

namespace {

// The focused element and up to eleven of its ancestors.
constexpr int kMaxAncestorWalk = 12;
// A larger focused element is a whole document or web area: its frame says nothing about the selection.
constexpr double kMaxFocusedFrameWidth = 800;
constexpr double kMaxFocusedFrameHeight = 600;
// Every Chromium build ships this resource next to its executable.
const QString kChromiumMarkerFile = QStringLiteral("chrome_100_percent.pak");

} // namespace

AccessibilityService::AccessibilityService(platform::Accessibility& accessibility, platform::WindowManager& windows,
                                           const platform::ScreenInfo& screens, QString procRoot)
    : m_accessibility(accessibility), m_windows(windows), m_screens(screens), m_procRoot(std::move(procRoot)) {}

void AccessibilityService::beginCapture() { m_capture.emplace(); }

void AccessibilityService::endCapture() { m_capture.reset(); }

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

std::optional<qint64> AccessibilityService::activeProcessId() {
    if (m_capture && m_capture->processId)
        return *m_capture->processId;
    std::optional<qint64> processId;
    if (const auto window = m_windows.activeWindow())
        processId = m_windows.processId(*window);
    if (m_capture)
        m_capture->processId = processId;
    return processId;
}

const platform::AccessibleElement* AccessibilityService::focusedElement(
    std::unique_ptr<platform::AccessibleElement>& holder) {
    if (!m_capture) {
        holder = m_accessibility.focusedElement(activeProcessId());
        return holder.get();
    }
    if (!m_capture->searched) {
        m_capture->element = m_accessibility.focusedElement(activeProcessId());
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

std::optional<BottomLeftRect> AccessibilityService::validatedScreenRect(const TopLeftRect& rect,
                                                                       const std::vector<platform::Screen>& screens) {
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height) || !(rect.width > 0) || !(rect.height > 0))
        return std::nullopt;
    if (screens.empty())
        return std::nullopt;
    const BottomLeftRect converted = platform::toBottomLeft(rect, screens.front().frame.height);
    for (const auto& screen : screens) {
        if (converted.intersects(screen.frame))
            return converted;
    }
    return std::nullopt;
}

std::optional<BottomLeftRect> AccessibilityService::boundsForSelectedTextRange(const platform::AccessibleElement& element) {
    const auto range = element.selectedTextRange();
    if (!range || range->length() < 1)
        return std::nullopt;
    const auto bounds = element.boundsForRange(*range);
    if (!bounds)
        return std::nullopt;
    return validatedScreenRect(*bounds, m_screens.screens());
}

std::optional<BottomLeftRect> AccessibilityService::getSelectionBounds() {
    std::unique_ptr<platform::AccessibleElement> holder;
    const platform::AccessibleElement* element = focusedElement(holder);
    // The focused element may be a leaf inside the text that holds the selection (a paragraph of a web
    // page): look for the nearest element with a selection, the focused one first.
    std::unique_ptr<platform::AccessibleElement> ancestor;
    for (int tried = 0; tried < kMaxAncestorWalk && element; ++tried) {
        if (auto bounds = boundsForSelectedTextRange(*element))
            return bounds;
        ancestor = element->parent();
        element = ancestor.get();
    }
    return std::nullopt;
}

std::optional<BottomLeftRect> AccessibilityService::getFocusedElementFrame() {
    std::unique_ptr<platform::AccessibleElement> holder;
    const auto* element = focusedElement(holder);
    if (!element)
        return std::nullopt;
    const auto frame = element->frame();
    if (!frame)
        return std::nullopt;
    if (frame->width > kMaxFocusedFrameWidth || frame->height > kMaxFocusedFrameHeight)
        return std::nullopt;
    return validatedScreenRect(*frame, m_screens.screens());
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
    const auto processId = activeProcessId();
    if (!processId || !isChromiumBased(*processId))
        return false;
    // Chromium builds its accessibility tree once toolkit accessibility is announced on the bus.
    m_accessibility.enableToolkitAccessibility();
    return true;
}

} // namespace vontel
