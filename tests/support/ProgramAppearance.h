#pragma once

#include "kit/style/ApplicationLook.h"
#include "platform/Appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTest>

namespace vontel::test {

// The program's own palettes, switched as the desktop would switch them while windows are open;
// the platform's palette comes back afterwards.
class ProgramAppearance {
public:
    ProgramAppearance() : m_platformPalette(QGuiApplication::palette()) { kit::ApplicationLook::install(); }
    ~ProgramAppearance() {
        auto& appearance = platform::AppearanceValue::shared();
        appearance.setForced(std::nullopt);
        appearance.setPaletteSource({});
        QGuiApplication::setPalette(m_platformPalette);
    }
    ProgramAppearance(const ProgramAppearance&) = delete;
    ProgramAppearance& operator=(const ProgramAppearance&) = delete;

    void set(platform::Appearance appearance) {
        platform::AppearanceValue::shared().setForced(appearance);
        QTest::qWait(100);
    }

private:
    QPalette m_platformPalette;
};

} // namespace vontel::test
