#pragma once

#include "platform/AccessibleElement.h"

struct _AtspiAccessible;

namespace vontel::platform {

// One accessible of another application, read over the AT-SPI bus. Holds a reference to it.
class AtspiElement : public AccessibleElement {
public:
    // Takes over one reference to accessible.
    explicit AtspiElement(_AtspiAccessible* accessible);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    std::optional<QString> selectedText() const override;
    std::optional<TextRange> selectedTextRange() const override;
    std::optional<TopLeftRect> boundsForRange(TextRange range) const override;
    std::optional<TopLeftRect> frame() const override;
    std::unique_ptr<AccessibleElement> parent() const override;
    bool isTerminal() const override;

private:
    std::optional<TextRange> firstSelection() const;

    _AtspiAccessible* m_accessible;
};

} // namespace vontel::platform
