/*
 * Logs calls by name and sets flags, with no real window behind them. Visibility and click monitor
 * are independent here: close() leaves hasClickMonitor as it was.
 */
#include "app/FakePopupWindow.h"

namespace vontel::test {

void FakePopupWindow::show(const std::optional<platform::BottomLeftRect>& anchor) {
    calls.append(QStringLiteral("show"));
    shows.push_back(anchor);
    visible = true;
}

void FakePopupWindow::close() {
    calls.append(QStringLiteral("close"));
    visible = false;
}

void FakePopupWindow::removeClickMonitor() {
    calls.append(QStringLiteral("removeClickMonitor"));
    hasClickMonitor = false;
}

void FakePopupWindow::installClickMonitor() {
    calls.append(QStringLiteral("installClickMonitor"));
    hasClickMonitor = true;
}

} // namespace vontel::test
