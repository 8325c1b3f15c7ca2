#pragma once

#include <QObject>

namespace vontel::kit {

// The "vaskTooltipDismiss" notification: posting it hides every glass tooltip at once. Nothing in
// the program posts it; it is part of the kit's surface. Main thread.
class TooltipDismiss : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kVaskTooltipDismiss = "vaskTooltipDismiss";

    static TooltipDismiss& shared();
    static void post() { emit shared().posted(); }

signals:
    void posted();

private:
    TooltipDismiss() = default;
};

} // namespace vontel::kit
