#pragma once

#include "app/FakePopupWindow.h"
#include "app/FakeProvider.h"
#include "app/FakeSettingsWindowController.h"
#include "app/FakeToolPanelModel.h"
#include "ProcFolder.h"
#include "app/ManualScheduler.h"
#include "capture/AccessibilityReaderClient.h"
#include "capture/SelectionCapture.h"
#include "platform/ShortcutRegistry.h"
#include "platform/fake/FakeAccessibility.h"
#include "platform/fake/FakeClipboard.h"
#include "platform/fake/FakeKeyInjector.h"
#include "platform/fake/FakePrimarySelection.h"
#include "platform/fake/FakeScreenInfo.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/FakeShortcutBackend.h"
#include "platform/fake/FakeWindowManager.h"
#include "providers/APIKeyStore.h"
#include "state/AppState.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace vontel::test {

// An application state over fakes: settings in a throwaway file, keys in memory, one scripted
// provider per kind, a 1920 × 1080 screen, the capture stack on fake desktop pieces, fake
// shortcuts and a hand-moved clock. The state is made on first use of state(), so a test can
// prepare the settings its start-up reads.
class AppStateFixture : public ::testing::Test {
protected:
    using Kind = providers::LLMProviderKind;

    // Window 11 is both active and activatable and belongs to process 4242, so the window manager
    // and the process folder must keep agreeing on these ids. The second screen rectangle is 30
    // shorter than the first (1050 against 1080).
    AppStateFixture() {
        screens.screenList = {{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}}};
        screens.pointer = {640, 500};
        windows.active = platform::WindowId{11};
        windows.activatable = {11};
        windows.processIds.insert(11, 4242);
        // A process that holds no terminal.
        proc.addProcess(4242, {QStringLiteral("/dev/null")});
    }

    // Each call opens a new QSettings on the same file in m_dir, so values written through one
    // object are found by the next, including those the state opens.
    std::unique_ptr<QSettings> openSettings() const {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("Vontel.conf")), QSettings::IniFormat);
    }

    // Later calls return the same object, so anything copied into the services here is fixed by
    // the first call.
    AppState& state() {
        if (!m_state) {
            AppState::Services services;
            services.openSettings = [this] { return openSettings(); };
            services.keyStore = &keyStore;
            services.provider = [this](Kind kind) -> providers::LLMProvider& { return provider(kind); };
            services.screens = &screens;
            services.clipboard = &clipboard;
            services.accessibility = &accessibilityClient;
            services.capture = &capture;
            services.shortcuts = &shortcuts;
            services.schedule = clock.scheduler();
            // Reads the member on each call, so a test can change the time after the state exists.
            services.now = [this] { return now; };
            services.notify = [this](const QString& message) { notices.append(message); };
            services.makeToolPanelModel = [this](AppState& s) {
                auto made = std::make_unique<FakeToolPanelModel>(s);
                // Taken before the return moves ownership out; the pointer is valid only while the
                // new owner keeps the model.
                panelModel = made.get();
                panelModel->provider = initialPanelProvider;
                return made;
            };
            services.makePopupWindow = [this](AppState&) {
                auto made = std::make_unique<FakePopupWindow>();
                popup = made.get();
                return made;
            };
            services.makeSettingsController = [this](AppState&) {
                auto made = std::make_unique<FakeSettingsWindowController>();
                settingsWindow = made.get();
                return made;
            };
            // Copied, not referenced: assigning the member after the first state() call has no
            // effect.
            services.makeTranslationWindow = makeTranslationWindow;
            m_state = std::make_unique<AppState>(std::move(services));
        }
        return *m_state;
    }

    // The enum value is the array index, so it must stay within 0 to 3; a new kind needs a larger
    // array.
    FakeProvider& provider(Kind kind) { return providers[static_cast<size_t>(kind)]; }

    // The page-translation window's maker, given to the state when it is made; unset: none.
    std::function<std::unique_ptr<AbstractTranslationWindow>(AppState&)> makeTranslationWindow;

    // Key and (for custom) base address, so the kind is ready to use.
    void configure(Kind kind) {
        keyStore.saveAPIKey(QStringLiteral("key-") + providers::rawValue(kind), kind);
        if (kind == Kind::custom) {
            // Each temporary QSettings is destroyed at the end of its statement, which writes its
            // pending change to the file.
            openSettings()->setValue(QStringLiteral("custom_base_url"), QStringLiteral("https://llm.example"));
            openSettings()->setValue(QStringLiteral("custom_model"), QStringLiteral("local-model"));
        }
    }

    static CorrectionResult result(const QString& corrected) {
        CorrectionResult r;
        r.correctedText = corrected;
        return r;
    }

    QTemporaryDir m_dir;
    std::shared_ptr<platform::FakeSecretStore> secrets = std::make_shared<platform::FakeSecretStore>();
    providers::APIKeyStore keyStore{secrets};
    std::array<FakeProvider, 4> providers;
    platform::FakeScreenInfo screens;
    platform::FakeClipboard clipboard;
    platform::FakePrimarySelection primarySelection;
    platform::FakeAccessibility accessibility;
    platform::FakeKeyInjector keys;
    platform::FakeWindowManager windows;
    test::ProcFolder proc;
    AccessibilityReaderClient accessibilityClient{accessibility, windows, screens};
    SelectionCapture capture{accessibilityClient, clipboard, primarySelection, keys, windows, screens, proc.path()};
    // Owned by shortcuts, which wraps it on the next line, so it must be declared first and never
    // deleted here.
    platform::FakeShortcutBackend* shortcutBackend = new platform::FakeShortcutBackend;
    platform::ShortcutRegistry shortcuts{std::unique_ptr<platform::ShortcutBackend>(shortcutBackend)};
    ManualScheduler clock;
    // Stands still until a test assigns it; advancing clock does not move it.
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // Read when the panel model is made, so set it before then.
    Kind initialPanelProvider = Kind::gemini;
    // What the state told the user.
    QStringList notices;

    // These three stay null until the state calls the matching factory.
    FakeToolPanelModel* panelModel = nullptr;
    FakePopupWindow* popup = nullptr;
    FakeSettingsWindowController* settingsWindow = nullptr;

private:
    // Declared last so that it is destroyed first, while the fakes and the settings folder it
    // refers to still exist.
    std::unique_ptr<AppState> m_state;
};

} // namespace vontel::test
