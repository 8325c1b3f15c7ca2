/*
 * Merges several settings sources into one object that looks like a single source. Preferences are
 * not cached: each call asks the sources again, and a change in any of them is passed on as the
 * merged object's own signal.
 */
#include "platform/DesktopSettings.h"

#include "platform/dbus/PortalDesktopSettings.h"
#include "platform/x11/XSettingsDesktopSettings.h"

#include <vector>

namespace vontel::platform {

namespace {

// Each preference from the first source that has one, in the order given.
class LayeredDesktopSettings : public DesktopSettings {
public:
    explicit LayeredDesktopSettings(std::vector<std::unique_ptr<DesktopSettings>> sources)
        : m_sources(std::move(sources)) {
        // Forwarded even when an earlier source hides the changed preference, so listeners must
        // compare values themselves.
        for (const auto& source : m_sources)
            connect(source.get(), &DesktopSettings::changed, this, &DesktopSettings::changed);
    }

    DesktopPreferences preferences() const override {
        DesktopPreferences result;
        for (const auto& source : m_sources) {
            const DesktopPreferences own = source->preferences();
            // Tests presence, not value: a first source with reduceMotion false still wins over a
            // later true, while its unset appearance is filled from the next.
            if (!result.appearance)
                result.appearance = own.appearance;
            if (!result.reduceMotion)
                result.reduceMotion = own.reduceMotion;
        }
        return result;
    }

private:
    std::vector<std::unique_ptr<DesktopSettings>> m_sources;
};

} // namespace

std::unique_ptr<DesktopSettings> DesktopSettings::layered(std::vector<std::unique_ptr<DesktopSettings>> sources) {
    return std::make_unique<LayeredDesktopSettings>(std::move(sources));
}

std::unique_ptr<DesktopSettings> DesktopSettings::create() {
    std::vector<std::unique_ptr<DesktopSettings>> sources;
    // Order is priority: the portal's answers win over XSETTINGS.
    sources.push_back(std::make_unique<PortalDesktopSettings>());
    sources.push_back(std::make_unique<XSettingsDesktopSettings>());
    return layered(std::move(sources));
}

} // namespace vontel::platform
