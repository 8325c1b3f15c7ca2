#pragma once

#include "platform/AccessibleElement.h"

#include <QtGlobal>

#include <memory>
#include <optional>

namespace vontel::platform {

// The desktop's accessibility interface. Main thread; every call is synchronous and bounded by a time-out.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether we may read other applications: the accessibility bus answers and toolkit accessibility is on.
    virtual bool isTrusted() = 0;
    // Switches toolkit accessibility on for every application; true when the bus took the change.
    virtual bool enableToolkitAccessibility() = 0;
    // The focused element of the active window; processId, when known, names the application owning it.
    virtual std::unique_ptr<AccessibleElement> focusedElement(std::optional<qint64> processId) = 0;
};

} // namespace vontel::platform
