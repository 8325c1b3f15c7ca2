#pragma once

#include "app/FakeProvider.h"
#include "capture/AccessibilityReaderClient.h"
#include "core/Localization.h"
#include "core/UserDefaults.h"
#include "kit/WorkScheduler.h"
#include "platform/ShortcutRegistry.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeShortcutBackend.h"
#include "platform/fake/FakeWindowManager.h"
#include "providers/APIKeyStore.h"
#include "providers/CustomService.h"
#include "state/AppState.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace vontel::test {

// The settings panes over an application state whose settings live in a throwaway file, keys in
// memory, scripted providers (custom: a real client, so tests can point it at a loopback server),
// fake accessibility and shortcuts, and the kit's delays on a hand-moved clock. The shared user
// defaults (language, shortcuts) are emptied around each test.
class PaneFixture : public ::testing::Test {
protected:
    using Kind = providers::LLMProviderKind;

    PaneFixture() {
        clearUserDefaults();
        kit::WorkScheduler::setCurrent(&clock);
    }
    ~PaneFixture() override {
        kit::WorkScheduler::setCurrent(nullptr);
        Localization::apply(AppLanguage::en);
        clearUserDefaults();
    }

    static void clearUserDefaults() { UserDefaults::open()->clear(); }

    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("Vontel.conf")), QSettings::IniFormat);
    }

    AppState& state() {
        if (!m_state) {
            AppState::Services services;
            services.openSettings = [this] { return settings(); };
            services.keyStore = &keyStore;
            services.provider = [this](Kind kind) -> providers::LLMProvider& {
                if (kind == Kind::custom)
                    return custom;
                return fakes[static_cast<size_t>(kind)];
            };
            m_state = std::make_unique<AppState>(std::move(services));
        }
        return *m_state;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::FakeSecretStore> secrets = std::make_shared<platform::FakeSecretStore>();
    providers::APIKeyStore keyStore{secrets};
    std::array<FakeProvider, 4> fakes;
    providers::CustomService custom;
    platform::FakeAccessibility accessibility;
    platform::FakeWindowManager windows;
    platform::FakeScreenInfo screens;
    AccessibilityReaderClient accessibilityClient{accessibility, windows, screens};
    platform::FakeShortcutBackend* shortcutBackend = new platform::FakeShortcutBackend;
    platform::ShortcutRegistry shortcuts{std::unique_ptr<platform::ShortcutBackend>(shortcutBackend)};
    kit::ManualWorkScheduler clock;

private:
    std::unique_ptr<AppState> m_state;
};

} // namespace vontel::test
