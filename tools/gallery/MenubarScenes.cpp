// The settings window with each of its panes, and the status menu, in the gallery.
#include "Gallery.h"

#include "kit/WorkScheduler.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SettingsWindow.h"
#include "menubar/MenuBarController.h"
#include "menubar/ProviderPane.h"
#include "menubar/SettingsWindowController.h"
#include "menubar/ShortcutRecorder.h"
#include "menubar/ShortcutsPane.h"
#include "menubar/UpdateChecker.h"
#include "menubar/UpdaterController.h"
#include "platform/ShortcutRegistry.h"
#include "platform/fake/FakeSecretStore.h"
#include "platform/fake/NullShortcutBackend.h"
#include "providers/APIKeyStore.h"
#include "providers/LLMError.h"
#include "providers/LLMProvider.h"
#include "core/HistoryEntry.h"
#include "state/AppState.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <iterator>

using namespace vontel;
using vontel::gallery::SceneState;

namespace {

// Answers a validation at once: connected for a key starting with "ok", else a refused key.
class GalleryProvider : public providers::LLMProvider {
public:
    providers::LLMCall validate(const QString& apiKey, const QString& model, const providers::CallSettings&,
                                providers::ResultHandler<QString> done) override {
        // Takes over the callback, so one object can both deliver the answer and supply the call
        // handle. The outcome is settled before the caller has that handle.
        providers::PendingResult<QString> pending(std::move(done));
        // prepareWorld() relies on this prefix: its "ok-gemini-key" is accepted, and its
        // "sk-wrong" is refused.
        if (apiKey.startsWith(QLatin1String("ok")))
            pending.deliver(L(QStringLiteral("provider.connected"), model));
        else
            pending.deliver(providers::LLMError::apiError(QStringLiteral("API key not valid. Please pass a valid API key.")));
        return pending.call();
    }
    providers::LLMCall checkGrammar(const providers::GrammarCheckRequest&, const QString&, const QString&,
                                    const providers::CallSettings&, providers::ResultHandler<CorrectionResult>) override {
        // The panes and menus shown here need nothing but validation from a provider. This request
        // and the two below return an empty call and leave their handlers unused.
        return {};
    }
    providers::LLMCall translate(const providers::TranslationRequest&, const QString&, const QString&,
                                 const providers::CallSettings&,
                                 providers::ResultHandler<providers::TranslationResult>) override {
        return {};
    }
    providers::LLMCall streamTranslation(const QString&, const QString&, const QString&, const QString&,
                                         const providers::CallSettings&, providers::StreamHandlers) override {
        return {};
    }
};

// Never checks: the about pane shows the status the scene sets.
class IdleChecker : public menubar::UpdateChecker {
public:
    bool canCheckForUpdates() const override { return false; }
    void checkForUpdates() override {}
    void checkForUpdateInformation() override {}
};

// The world the panes live in, made once for the whole gallery run (its settings are the gallery's
// throwaway ones).
struct World {
    // Hands out pointers to the members, and lambdas that hold `this`, so a World must stay where
    // it was made. shared() ensures that by keeping the one instance in a static.
    World() {
        AppState::Services services;
        services.keyStore = &keyStore;
        // Each provider kind gets the same object, so the outcome of a validation depends on the
        // key alone.
        services.provider = [this](AppState::Kind) -> providers::LLMProvider& { return provider; };
        // Registered like the program's, so the recorders know which action has a combination.
        services.shortcuts = &shortcuts;
        state = std::make_unique<AppState>(std::move(services));
        menubar::UpdaterController::Services updaterServices;
        updaterServices.checker = &checker;
        // Drops whatever it is asked to run later, so no timed update check starts during a
        // gallery run.
        updaterServices.schedule = [](std::chrono::milliseconds, std::function<void()>) {};
        updater = std::make_unique<menubar::UpdaterController>(std::move(updaterServices));
    }

    // Built on first use rather than at program start. What one scene writes into it is still
    // there for the next, so prepareWorld() and MenuScene put it into a known condition first.
    static World& shared() {
        static World world;
        return world;
    }

    // The order of these members matters. The state and the updater hold pointers to the ones
    // above them, and as members are destroyed in reverse order, they are gone before the objects
    // they point to.
    providers::APIKeyStore keyStore{std::make_shared<platform::FakeSecretStore>()};
    GalleryProvider provider;
    IdleChecker checker;
    platform::ShortcutRegistry shortcuts{std::make_unique<platform::NullShortcutBackend>()};
    std::unique_ptr<AppState> state;
    std::unique_ptr<menubar::UpdaterController> updater;
};

// The settings window as a view the gallery can own.
class SettingsScene : public QWidget {
public:
    explicit SettingsScene(const QString& pane) {
        World& world = World::shared();
        // The controller is made anew for each scene but works on the shared state, so
        // prepareWorld() must have run before this.
        m_controller = std::make_unique<menubar::SettingsWindowController>(
            *world.state, menubar::SettingsServices{&world.shortcuts, nullptr, world.updater.get()});
        m_controller->window().setSelection(pane);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the settings window a child of this widget, so it is drawn inside the
        // gallery and not as a window of its own.
        layout->addWidget(m_controller->window().window());
        setFixedSize(kit::SettingsWindow::kWidth, kit::SettingsWindow::kHeight);
    }

    // The pane now on display, as a plain widget. Callers cast it with qobject_cast and do nothing
    // when it is not the pane they expect.
    QWidget* content() const { return m_controller->window().shell()->currentContent(); }
    kit::SettingsShell* shell() const { return m_controller->window().shell(); }

private:
    // Destroyed before the QWidget base deletes its remaining children, so the controller goes
    // while the widget holding its window still exists.
    std::unique_ptr<menubar::SettingsWindowController> m_controller;
};

// Resets what the variants may change, then applies what this one needs. The World is shared, so
// without the reset a custom address or a key set for one picture would show up in the next.
// Variants without a branch keep the plain Gemini setup.
void prepareWorld(const QString& variant) {
    World& world = World::shared();
    AppState& state = *world.state;
    state.setProviderKind(AppState::Kind::gemini);
    state.setApiKey(QString());
    state.setModel(QString());
    state.setCustomBaseURL(QString());
    state.setMimoCluster(providers::MiMoCluster::cn);
    world.shortcuts.reset(QList<platform::ShortcutName>{});
    if (variant == QLatin1String("provider-mimo")) {
        // Each branch picks the provider before it sets the key, because APIKeyStore keeps keys by
        // provider kind.
        state.setProviderKind(AppState::Kind::mimo);
        state.setMimoCluster(providers::MiMoCluster::sgp);
        state.setApiKey(QStringLiteral("sk-mimo-0000"));
    } else if (variant.startsWith(QLatin1String("provider-custom"))) {
        // The prefix also matches "provider-custom-hint-focused" and "provider-custom-model-hint",
        // which need the custom provider as well.
        state.setProviderKind(AppState::Kind::custom);
        state.setCustomBaseURL(QStringLiteral("https://llm.example.com/v1"));
    } else if (variant == QLatin1String("provider-success") || variant == QLatin1String("provider-focus-validate")) {
        // Begins with "ok", so GalleryProvider accepts it when the pane validates.
        state.setApiKey(QStringLiteral("ok-gemini-key"));
    } else if (variant == QLatin1String("provider-long-key")) {
        // Much longer than the other sample keys. The prepare step later moves the cursor to its
        // end, so the field must show the tail of a text that is too long for it.
        state.setApiKey(QStringLiteral("AIzaSy-0123456789abcdefghijklmnopqrstuvwxyz-ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789"));
    } else if (variant == QLatin1String("provider-failure")) {
        state.setProviderKind(AppState::Kind::deepseek);
        state.setApiKey(QStringLiteral("sk-wrong"));
    }
}

// The status menu (or its recent submenu) as the desktop would show it, drawn as a widget.
class MenuScene : public QWidget {
public:
    explicit MenuScene(const QString& variant) {
        World& world = World::shared();
        // History written by an earlier "recent" scene would otherwise appear in "recent-empty",
        // and in the Recent submenu in another language.
        world.state->clearHistory();
        if (variant == QLatin1String("recent")) {
            CorrectionResult corrected;
            corrected.correctedText = QStringLiteral("Their going to the market tomorrow morning, weather or not it rains.");
            world.state->recordHistory(std::nullopt, corrected.correctedText, {}, corrected);
            // The ampersand and the line break are deliberate: a menu reads a bare `&` as the mark
            // of a mnemonic, and an item is meant to take one line, so this entry shows how such
            // text is turned into an item.
            world.state->recordHistory(std::nullopt, QStringLiteral("Q&A: how does the\nstreamed translation work?"), {},
                                       HistoryEntry::Translation{QStringLiteral("问答")});
        }
        // Made after the history has been recorded, so the menu starts out from the entries above.
        m_controller = std::make_unique<menubar::MenuBarController>(
            *world.state, *world.updater, menubar::MenuBarController::Services{.shortcuts = &world.shortcuts});
        QMenu* source = m_controller->menu();
        if (variant == QLatin1String("recent") || variant == QLatin1String("recent-empty")) {
            // Nobody opens the submenu here, so it is filled explicitly before its actions are
            // read below.
            m_controller->fillRecentMenu();
            source = m_controller->recentMenu();
        }
        m_shown = new QMenu(this);
        // A QMenu is a popup window by default. This flag makes it an ordinary child that the
        // layout can place and the gallery can draw.
        m_shown->setWindowFlags(Qt::Widget);
        // Drawn as the status menu draws its items.
        m_shown->setStyle(source->style());
        // The actions are shared, not copied, and still belong to the controller's menu. The
        // controller therefore has to live as long as the scene, which is why it is kept as a
        // member.
        m_shown->addActions(source->actions());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_shown);
    }

    QSize sizeHint() const override { return m_shown->sizeHint(); }

private:
    std::unique_ptr<menubar::MenuBarController> m_controller;
    QMenu* m_shown;
};

// The tray icon of the scene's appearance on the panels it meets: dark and light bars, whatever the
// application's own theme, at the sizes trays ask for.
class StatusIconScene : public QWidget {
public:
    explicit StatusIconScene(platform::Appearance appearance)
        : m_icon(menubar::MenuBarController::statusIcon(appearance)) {}

    // Four panel colours give a width of 4 * 56 = 224 and three icon sizes a height of 3 * 40 =
    // 120. Both follow the arrays, so a new colour or size enlarges the sheet by itself.
    QSize sizeHint() const override { return {kSide * int(std::size(kPanels)), kRow * int(std::size(kSizes))}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        for (int column = 0; column < int(std::size(kPanels)); ++column) {
            for (int row = 0; row < int(std::size(kSizes)); ++row) {
                const QRect cell(column * kSide, row * kRow, kSide, kRow);
                p.fillRect(cell, kPanels[column]);
                const int side = kSizes[row];
                // Centres the icon in its cell. The first cell runs from 0 to 55 by 0 to 39, so
                // its integer centre is (27, 19), and an icon of side 16 starts at (19, 11). The
                // pixmap is requested at the screen's pixel ratio, which keeps it sharp when one
                // logical pixel covers several real ones.
                p.drawPixmap(QRect(cell.center() - QPoint(side / 2, side / 2), QSize(side, side)),
                             m_icon.pixmap(QSize(side, side), devicePixelRatioF()));
            }
        }
    }

private:
    static constexpr int kSide = 56;
    static constexpr int kRow = 40;
    // The largest size must stay below kRow and kSide, or an icon would spill into the
    // neighbouring cells.
    static constexpr int kSizes[] = {16, 22, 32};
    static inline const QColor kPanels[] = {QColor(0x1d, 0x1d, 0x1d), QColor(0x2e, 0x34, 0x40),
                                            QColor(0xf6, 0xf5, 0xf4), QColor(0xd8, 0xd8, 0xd8)};
    QIcon m_icon;
};

// Takes the part before the first hyphen: "provider-custom-hint-focused" gives "provider", and
// "about", which has no hyphen, comes back whole.
QString paneOf(const QString& variant) { return variant.section(QLatin1Char('-'), 0, 0); }

// What "<pane>-focus-<control>" puts the keyboard focus on.
QWidget* focusTarget(SettingsScene* scene, const QString& control) {
    // The control is what follows the second hyphen: for "shortcuts-focus-plate" the caller passes
    // "plate". Controls other than "sidebar" are looked for inside the current pane.
    QWidget* content = scene->content();
    if (control == QLatin1String("sidebar")) {
        for (kit::SettingsSidebarRow* row : scene->shell()->sidebarRows()) {
            if (row->isSelected())
                return row;
        }
    } else if (control == QLatin1String("menu")) {
        // findChild() returns the first match, so a pane with several menu buttons gets the focus
        // on one of them only.
        return content->findChild<kit::SettingsMenuButton*>();
    } else if (control == QLatin1String("validate")) {
        if (auto* pane = qobject_cast<menubar::ProviderPane*>(content))
            return pane->validateButton();
    } else if (control == QLatin1String("plate") || control == QLatin1String("clear")) {
        if (auto* pane = qobject_cast<menubar::ShortcutsPane*>(content)) {
            // Needs a pane with at least two recorders, as at() does not accept an index beyond
            // the end.
            menubar::ShortcutRecorder* recorder = pane->recorders().at(1);
            // The cast gives both branches of the conditional a common pointer type.
            return control == QLatin1String("plate") ? static_cast<QWidget*>(recorder->plate()) : recorder->clearButton();
        }
    } else if (control == QLatin1String("button")) {
        return content->findChild<kit::SettingsButton*>();
    }
    // An unknown name, a pane of another type or a sidebar without a selected row ends here. The
    // caller then leaves the focus alone.
    return nullptr;
}

} // namespace

VONTEL_GALLERY_SCENES(menubar) {
    // The names carry instructions: the part before the first hyphen selects the pane, and
    // "-focus-" introduces the control to focus. A new variant must keep to that pattern or get a
    // branch of its own below.
    scenes.add({.name = QStringLiteral("settings"),
                .variants = {QStringLiteral("general"), QStringLiteral("provider"), QStringLiteral("provider-mimo"),
                             QStringLiteral("provider-custom"), QStringLiteral("provider-hint-focused"),
                             QStringLiteral("provider-custom-hint-focused"), QStringLiteral("provider-long-key"),
                             QStringLiteral("provider-success"),
                             QStringLiteral("provider-failure"), QStringLiteral("shortcuts"),
                             QStringLiteral("shortcuts-recording"), QStringLiteral("shortcuts-conflict"),
                             QStringLiteral("about"), QStringLiteral("general-focus-sidebar"),
                             QStringLiteral("general-focus-menu"), QStringLiteral("provider-focus-sidebar"),
                             QStringLiteral("provider-focus-menu"), QStringLiteral("provider-focus-validate"),
                             QStringLiteral("provider-custom-model-hint"), QStringLiteral("shortcuts-focus-plate"),
                             QStringLiteral("shortcuts-focus-clear"), QStringLiteral("about-focus-button")},
                .build = [](const SceneState& state) -> QWidget* {
                    // The world is prepared first, so the panes are created from the finished
                    // settings and need no later update.
                    prepareWorld(state.variant);
                    return new SettingsScene(paneOf(state.variant));
                },
                .prepare = [](QWidget* view, const SceneState& state) {
                    // Safe as a static_cast because the build step above returns nothing but a
                    // SettingsScene.
                    auto* scene = static_cast<SettingsScene*>(view);
                    if (state.variant == QLatin1String("provider-success") ||
                        state.variant == QLatin1String("provider-failure")) {
                        if (auto* pane = qobject_cast<menubar::ProviderPane*>(scene->content())) {
                            pane->validateAndSave();
                            // Handles the events already posted, so an outcome that travels
                            // through the event queue has reached the pane before it is drawn.
                            QCoreApplication::sendPostedEvents();
                        }
                    } else if (state.variant == QLatin1String("provider-long-key")) {
                        if (auto* pane = qobject_cast<menubar::ProviderPane*>(scene->content())) {
                            gallery::focus(pane->apiKeyField()->lineEdit());
                            // Moves the cursor to the end without selecting, so the field scrolls
                            // to the last characters of the key.
                            pane->apiKeyField()->lineEdit()->end(false);
                        }
                    } else if (state.variant.endsWith(QLatin1String("hint-focused"))) {
                        // Tab has reached the info symbol beside the provider or the address.
                        for (auto* symbol : scene->content()->findChildren<kit::SettingsSymbol*>()) {
                            // A pane may hold other symbols, or an info symbol that is hidden for
                            // this provider. The first visible one is used, and the loop stops
                            // after it.
                            if (symbol->name() != QLatin1String("info.circle") || !symbol->isVisible())
                                continue;
                            // The hint appears after a delay, so a hand-driven scheduler replaces
                            // the real one. It must be current before the focus moves, or the
                            // delay would start on the real clock. Advancing it by 600 ms then
                            // brings the hint at once.
                            kit::ManualWorkScheduler clock;
                            kit::WorkScheduler::setCurrent(&clock);
                            gallery::focus(symbol);
                            clock.advance(std::chrono::milliseconds(600));
                            // The scheduler is a local object, so it has to be taken out of use
                            // before the scope ends, or the global pointer would dangle.
                            kit::WorkScheduler::setCurrent(nullptr);
                            QApplication::processEvents();
                            break;
                        }
                    } else if (state.variant.contains(QLatin1String("-focus-"))) {
                        // Tab has brought the focus there.
                        if (QWidget* target = focusTarget(scene, state.variant.section(QLatin1Char('-'), 2)))
                            gallery::focus(target);
                    } else if (state.variant == QLatin1String("provider-custom-model-hint")) {
                        // Tab has reached the model field and its hint has come.
                        if (auto* pane = qobject_cast<menubar::ProviderPane*>(scene->content())) {
                            // The same steps as for the info symbol, in the same order: install
                            // the clock, focus, advance, uninstall.
                            kit::ManualWorkScheduler clock;
                            kit::WorkScheduler::setCurrent(&clock);
                            gallery::focus(pane->modelField()->lineEdit());
                            clock.advance(std::chrono::milliseconds(600));
                            kit::WorkScheduler::setCurrent(nullptr);
                            QApplication::processEvents();
                        }
                    } else if (state.variant == QLatin1String("shortcuts-recording")) {
                        if (auto* pane = qobject_cast<menubar::ShortcutsPane*>(scene->content()))
                            pane->recorders().at(1)->startRecording();
                    } else if (state.variant == QLatin1String("shortcuts-conflict")) {
                        // Translate Clipboard asked for Quick Translate's combination.
                        if (auto* pane = qobject_cast<menubar::ShortcutsPane*>(scene->content())) {
                            menubar::ShortcutRecorder* recorder = pane->recorders().at(0);
                            // An empty beep keeps the run silent when the combination is refused.
                            recorder->setBeep({});
                            recorder->startRecording();
                            // The recorder has to be recording before it is handed the key press.
                            // The event goes to it directly, so this does not depend on which
                            // widget has the focus.
                            recorder->handle(QKeyEvent(QEvent::KeyPress, Qt::Key_2, Qt::ControlModifier));
                        }
                    }
                },
                .margins = QMargins(0, 0, 0, 0),
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("status-icon"),
                .build = [](const SceneState& state) -> QWidget* { return new StatusIconScene(state.appearance); }});
    scenes.add({.name = QStringLiteral("status-menu"),
                .variants = {QStringLiteral("menu"), QStringLiteral("recent"), QStringLiteral("recent-empty")},
                .build = [](const SceneState& state) -> QWidget* { return new MenuScene(state.variant); },
                .allLanguages = true});
}
