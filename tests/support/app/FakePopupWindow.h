#pragma once

#include "state/AbstractPopupWindow.h"

#include <QStringList>

#include <vector>

namespace vontel::test {

// A panel window that only remembers what it was asked: the anchors of its shows, whether a panel
// is up and its click monitor, and every call in order ("show", "close", "applyLayoutWidth",
// "removeClickMonitor", "installClickMonitor", "prepare", "expectAnswer").
class FakePopupWindow : public AbstractPopupWindow {
    Q_OBJECT
public:
    void show(const std::optional<platform::BottomLeftRect>& anchor) override;
    void close() override;
    bool isPanelVisible() const override { return visible; }
    void applyLayoutWidth() override { calls.append(QStringLiteral("applyLayoutWidth")); }
    void removeClickMonitor() override;
    void installClickMonitor() override;
    void prepare() override { calls.append(QStringLiteral("prepare")); }
    void expectAnswer() override { calls.append(QStringLiteral("expectAnswer")); }

    bool visible = false;
    bool hasClickMonitor = false;
    std::vector<std::optional<platform::BottomLeftRect>> shows;
    QStringList calls;
};

} // namespace vontel::test
