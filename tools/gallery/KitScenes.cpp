// The UI kit's views in the gallery.
#include "Gallery.h"

#include "core/Localization.h"
#include "kit/WorkScheduler.h"
#include "kit/colors/VaskColor.h"
#include "kit/settings/PanelBackground.h"
#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsButton.h"
#include "kit/settings/SettingsGroup.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsLinkRow.h"
#include "kit/settings/SettingsMenuButton.h"
#include "kit/settings/SettingsPage.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SettingsRow.h"
#include "kit/settings/SettingsSymbol.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/settings/SettingsToggle.h"
#include "kit/settings/SettingsValue.h"
#include "kit/settings/SystemFont.h"
#include "kit/settings/KitLabel.h"
#include "kit/tooltip/GlassTooltipContent.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "kit/tooltip/GlassTooltipOverlay.h"
#include "kit/settings/SettingsAboutView.h"
#include "kit/settings/SettingsWindow.h"
#include "kit/toast/Toast.h"
#include "widgets/theme/Theme.h"

#include <memory>

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

using namespace vontel;
using namespace vontel::kit;
using vontel::gallery::SceneState;

namespace {

// The sand scales and the theme roles as swatches over the window colour.
class ColourSwatches : public QWidget {
public:
    // Twelve columns of 44 pixels and three rows of 64, which makes 528 by 192. The two sand
    // scales take a column per step; the row of roles uses only the first seven.
    QSize sizeHint() const override { return {12 * 44, 3 * 64}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QFont font = p.font();
        font.setPixelSize(10);
        p.setFont(font);
        // Generic over the colour container, because the scales and the array of roles have
        // different types. The names need at least as many entries as the colours, since
        // names.at(i) asserts on an index past the end.
        const auto row = [&](int y, const auto& colours, const QStringList& names) {
            for (int i = 0; i < int(colours.size()); ++i) {
                // Each swatch is 40 wide in a 44-pixel column, inset by 2 on both sides. For i = 3
                // it starts at 3 * 44 + 2 = 134 and ends at 174, and the next one starts at 178.
                const QRectF swatch(i * 44 + 2, y, 40, 40);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(colours[i]));
                p.drawRoundedRect(swatch, 6, 6);
                // The outline pen was switched off for the fill; without a new pen the label would
                // not be drawn.
                p.setPen(VaskColor::sand11().resolved());
                // The label starts 2 pixels under the swatch and ends at y + 56, which leaves 8
                // pixels before the next row.
                p.drawText(QRectF(swatch.left(), y + 42, 40, 14), Qt::AlignCenter, names.at(i));
            }
        };
        // Labels "1" to "12", shared by both scales. A scale with more than twelve colours would
        // run past the end of this list.
        QStringList steps;
        for (int i = 1; i <= 12; ++i)
            steps << QString::number(i);
        row(0, VaskColor::sandScale(), steps);
        row(64, VaskColor::sandAlphaScale(), steps);
        const auto& t = VaskColor::theme();
        // The element type is deduced, so all the entries must have the same type. Their order has
        // to match the names passed below, because colour and name are paired by index alone.
        const std::array roles{t.accent, t.selection, t.hover, t.hairline, t.toggleOn, t.panelTint, VaskColor::blueA9()};
        row(128, roles,
            {QStringLiteral("accent"), QStringLiteral("select"), QStringLiteral("hover"), QStringLiteral("hairline"),
             QStringLiteral("toggle"), QStringLiteral("tint"), QStringLiteral("blue")});
    }
};

// Adding a widget to the layout makes the holder its parent, so the holder owns everything passed
// in and deletes it with itself.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 12) {
    auto* holder = new QWidget;
    auto* layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The stretch takes up the spare width, so the widgets stay together at the left instead of
    // spreading out.
    layout->addStretch(1);
    return holder;
}

// Applies a pointer state to every widget of type T inside `view`.
template <typename T>
void pointer(QWidget* view, const QString& variant) {
    // The search goes through all descendants but leaves out the view itself, so the view has to
    // be a container around the widgets. No leave event is sent between them, which lets several
    // appear hovered or pressed in one image. Other variants, such as "rest" or "busy", match
    // neither branch and send nothing.
    for (T* w : view->findChildren<T*>()) {
        if (variant == QLatin1String("hovered"))
            gallery::hover(w);
        else if (variant == QLatin1String("pressed"))
            gallery::press(w);
    }
}

QStringList symbolNames() {
    return {QStringLiteral("info.circle"),       QStringLiteral("arrow.up.right"),
            QStringLiteral("eye"),               QStringLiteral("eye.slash"),
            QStringLiteral("chevron.up.chevron.down"), QStringLiteral("checkmark"),
            QStringLiteral("gearshape"),         QStringLiteral("sparkles"),
            QStringLiteral("keyboard"),          QStringLiteral("globe"),
            QStringLiteral("text.bubble"),       QStringLiteral("accessibility"),
            QStringLiteral("key"),               QStringLiteral("cpu"),
            QStringLiteral("questionmark.circle"), QStringLiteral("arrow.counterclockwise"),
            QStringLiteral("xmark"),             QStringLiteral("list.bullet.rectangle"),
            QStringLiteral("at"),                QStringLiteral("doc.on.clipboard"),
            QStringLiteral("character.bubble"),  QStringLiteral("checkmark.circle"),
            QStringLiteral("character.cursor.ibeam"), QStringLiteral("text.badge.checkmark"),
            QStringLiteral("no.such.symbol")};
}

// Shows every name in two sizes above its text, so a symbol can be judged both large and small.
// The minimum sizes keep the cells in line even where a glyph is narrower than its neighbours.
QWidget* symbolSheet() {
    auto* sheet = new QWidget;
    auto* grid = new QGridLayout(sheet);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    const QStringList names = symbolNames();
    for (int i = 0; i < names.size(); ++i) {
        auto* cell = new QWidget;
        auto* layout = new QVBoxLayout(cell);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        auto* big = new SettingsSymbol(names[i], 20, QFont::Medium, VaskColor::sand12());
        big->setMinimumSize(26, 26);
        layout->addWidget(big, 0, Qt::AlignHCenter);
        auto* small = new SettingsSymbol(names[i], 13, QFont::Medium, VaskColor::sand11());
        small->setMinimumSize(16, 16);
        layout->addWidget(small, 0, Qt::AlignHCenter);
        auto* label = new KitLabel(names[i], systemFont(9), VaskColor::sand11());
        // One fixed width for all labels gives the six columns the same width, however long a name
        // is.
        label->setFixedWidth(104);
        label->setAlignment(Qt::AlignHCenter);
        layout->addWidget(label);
        // Fills the grid row by row, six to a row. The 25 names make four full rows, and the last,
        // with index 24, lands alone in row 4, column 0.
        grid->addWidget(cell, i / 6, i % 6);
    }
    return sheet;
}

QWidget* buttons(const SceneState& state) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    // Busy changes two things together: the flag passed to all three buttons and the title of the
    // first two. The changelog button keeps its title, so it shows the busy look without a change
    // of text.
    const bool busy = state.variant == QLatin1String("busy");
    const QString title = L(busy ? QStringLiteral("settings.provider.validating")
                                 : QStringLiteral("settings.provider.validateAndSave"));
    layout->addWidget(row({new SettingsButton(title, std::nullopt, SettingsButtonProminence::primary, busy),
                           new SettingsButton(title, std::nullopt, SettingsButtonProminence::secondary, busy),
                           new SettingsButton(L("about.changelog"), QStringLiteral("arrow.up.right"),
                                              SettingsButtonProminence::secondary, busy)}));
    // Disabling the holder is enough, because Qt treats the children of a disabled widget as
    // disabled too.
    if (state.variant == QLatin1String("disabled"))
        holder->setEnabled(false);
    return holder;
}

QWidget* iconButtons() {
    // The second argument is a localisation key, not a text. It is looked up when the view is
    // built, when the gallery has already applied the language of the state.
    const auto make = [](const char* symbol, const char* help) {
        return new SettingsIconButton(QString::fromLatin1(symbol), L(QString::fromLatin1(help)),
                                      SettingsTextField::kAccessorySize, SettingsTextField::kAccessoryCornerRadius);
    };
    return row({make("questionmark.circle", "settings.provider.getKey"), make("arrow.counterclockwise", "shortcut.reset"),
                make("xmark", "shortcut.clear"), make("eye", "settings.provider.showKey")},
               8);
}

// The variant picks one of three constructor forms: a secret field with labels for show and hide,
// a field with an accessory button, or a bare field. "filled" and "focused" both end in the bare
// form and differ only in the prepare step, which gives focus to the second.
QWidget* textField(const SceneState& state) {
    const QString v = state.variant;
    SettingsTextField* field = nullptr;
    if (v == QLatin1String("secure") || v == QLatin1String("revealed") || v == QLatin1String("secure-long")) {
        field = new SettingsTextField(L("settings.provider.apiKey"), true,
                                      {L("settings.provider.showKey"), L("settings.provider.hideKey")});
        // The long form repeats a 24-character text three times, so 72 characters have to fit into
        // a field 260 wide.
        field->setText(v == QLatin1String("secure-long") ? QStringLiteral("sk-live-0123456789abcdef").repeated(3)
                                                         : QStringLiteral("sk-live-0123456789abcdef"));
        // False for "secure" and "secure-long", so those two stay masked; only "revealed" shows
        // its text.
        field->setRevealed(v == QLatin1String("revealed"));
    } else if (v == QLatin1String("accessory")) {
        field = new SettingsTextField(L("settings.provider.model"),
                                      new SettingsIconButton(QStringLiteral("questionmark.circle"),
                                                             L("settings.provider.getKey"),
                                                             SettingsTextField::kAccessorySize,
                                                             SettingsTextField::kAccessoryCornerRadius));
        field->setText(QStringLiteral("gemini-2.5-flash"));
    } else {
        field = new SettingsTextField(L("settings.provider.model"));
        // Only "placeholder" stays empty, as a placeholder is visible just while the field has no
        // text.
        if (v != QLatin1String("placeholder"))
            field->setText(QStringLiteral("deepseek-chat"));
    }
    field->setFixedWidth(260);
    return field;
}

// These are the stored values, not the visible titles; languageMenu turns each into a title. The
// value it selects has to be among them.
QList<QVariant> languageOptions() {
    return {QStringLiteral("system"), QStringLiteral("en"), QStringLiteral("zh-Hans"), QStringLiteral("zh-Hant")};
}

SettingsMenuButton* languageMenu() {
    // Each language is named in its own script whatever the interface language is, and only the
    // system choice goes through the localisation table. The null argument stands where sceneMenu
    // passes its subtitle function, so these entries have no subtitles.
    return new SettingsMenuButton(QStringLiteral("zh-Hans"), languageOptions(), nullptr, [](const QVariant& option) {
        const QString code = option.toString();
        if (code == QLatin1String("en"))
            return QStringLiteral("English");
        if (code == QLatin1String("zh-Hans"))
            return QStringLiteral("简体中文");
        if (code == QLatin1String("zh-Hant"))
            return QStringLiteral("繁體中文");
        return L("settings.language.system");
    });
}

SettingsMenuButton* sceneMenu() {
    return new SettingsMenuButton(
        QStringLiteral("casual"), {QStringLiteral("neutral"), QStringLiteral("casual"), QStringLiteral("formal")},
        [](const QVariant& option) -> std::optional<QString> {
            // Returning nothing leaves this option without a subtitle, so the open menu shows
            // entries with and without one side by side.
            if (option.toString() == QLatin1String("neutral"))
                return std::nullopt;
            // The keys are built from the option: "casual" gives settings.scene.casual.note for
            // the subtitle and settings.scene.casual for the title. A new option therefore needs
            // its own entries in the localisation table.
            return L(QStringLiteral("settings.scene.") + option.toString() + QStringLiteral(".note"));
        },
        [](const QVariant& option) { return L(QStringLiteral("settings.scene.") + option.toString()); });
}

// A button with its open menu drawn beneath it, as it looks while the menu is up: the scene menu
// with its subtitles, or the language menu with its Latin and Chinese names.
QWidget* openMenu(const SceneState& state) {
    // Builds the button and an empty label only. The menu cannot be pictured until the view is on
    // screen, so showOpenMenu fills the label during the prepare step.
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(state.variant == QLatin1String("language") ? languageMenu() : sceneMenu(), 0, Qt::AlignLeft);
    auto* picture = new QLabel;
    // showOpenMenu finds the label by this name, so the two strings have to stay the same.
    picture->setObjectName(QStringLiteral("menu"));
    // Reserves room for the picture, because the gallery sizes its window before the menu has been
    // drawn.
    picture->setMinimumSize(280, 120);
    layout->addWidget(picture, 0, Qt::AlignLeft);
    return holder;
}

void showOpenMenu(QWidget* view) {
    auto* button = view->findChild<SettingsMenuButton*>();
    button->popUp();
    // Lets the menu handle its show and layout events before it is grabbed.
    QApplication::processEvents();
    // If there is no menu after the popup, the label simply stays empty and the scene is still
    // drawn.
    if (QMenu* menu = button->menu()) {
        auto* picture = view->findChild<QLabel*>(QStringLiteral("menu"));
        // The picture is taken before the menu closes. The fixed size then replaces the label's
        // reserved minimum, so a menu smaller than 280 by 120 leaves no gap around it.
        picture->setPixmap(menu->grab());
        picture->setFixedSize(menu->size());
        menu->close();
    }
}

// A small window that is a tooltip board, with one anchor whose tooltip is shown.
QWidget* tooltipBoard(const SceneState& state) {
    auto* board = new QWidget;
    // The board has no layout. The anchor is its child through the constructor and is placed by
    // hand, so each variant controls how much room the tooltip has on every side.
    board->setFixedSize(360, 150);
    auto* anchor = new SettingsIconButton(QStringLiteral("questionmark.circle"), L("settings.provider.getKey"), 24, 6,
                                          board);
    const QString v = state.variant;
    if (v == QLatin1String("wrapped-above")) {
        // With a 24-pixel anchor at y = 110 on a board 150 high, only 16 pixels remain underneath,
        // too few for wrapped text.
        anchor->move(250, 110);
        vaskTooltip(anchor, L("settings.provider.baseURLHelp").remove(QLatin1Char('`')), 200);
    } else if (v == QLatin1String("note")) {
        anchor->move(40, 10);
        vaskTooltip(anchor, GlassTooltipContent::makeNote(L("settings.permissions.help")));
    } else if (v == QLatin1String("schedule")) {
        anchor->move(160, 10);
        // The three texts go in with a single arg call, which replaces all the markers in one
        // pass. With chained calls, a translation that itself contained a marker would be filled
        // in by the next call.
        vaskTooltip(anchor, GlassTooltipContent::makeSchedule(QStringLiteral("Ctrl+1  %1\nCtrl+2  %2\nCtrl+3  %3")
                                                                  .arg(L("menu.translateClipboard"),
                                                                       L("menu.quickTranslate"), L("menu.grammarCheck"))));
    } else {
        // Reached by "text-below". No tooltip is attached here, so the only text is the help the
        // button was built with. The anchor ends at 320 + 24 = 344 of 360, close to the right
        // edge.
        anchor->move(320, 10);
    }
    vaskTooltipBoard(board);
    return board;
}

void showTooltip(QWidget* view) {
    ManualWorkScheduler clock;
    // The manual clock has to be current before the hover, so that the delay the hover starts is
    // counted on it. Advancing it then gets past that delay at once, without a real wait of 600
    // milliseconds.
    WorkScheduler::setCurrent(&clock);
    gallery::hover(view->findChild<SettingsIconButton*>());
    clock.advance(std::chrono::milliseconds(600));
    // The clock is a local variable, so it must be taken out of use before it goes out of scope;
    // otherwise later work would be scheduled on a destroyed object.
    WorkScheduler::setCurrent(nullptr);
}

QWidget* page(const SceneState& state) {
    // The local variable hides the function of the same name for the rest of the body.
    auto* page = new SettingsPage;
    // This group passes none of its three optional texts and the provider group below passes all
    // of them, so both forms appear on one page.
    auto* general = new SettingsGroup(std::nullopt, std::nullopt, std::nullopt);
    general->addEntry(new SettingsRow(L("settings.general.language"), SettingsRowIcon::symbol(QStringLiteral("globe")),
                                      std::nullopt, std::nullopt, false, languageMenu()));
    general->addEntry(new SettingsRow(L("settings.general.scene"), SettingsRowIcon::symbol(QStringLiteral("text.bubble")),
                                      std::nullopt, std::nullopt, false, sceneMenu()));
    general->addEntry(new SettingsRow(L("settings.permissions.required"),
                                      SettingsRowIcon::symbol(QStringLiteral("accessibility")),
                                      QStringLiteral("settings.permissions.help"), std::nullopt, false,
                                      new SettingsButton(L("settings.permissions.grant"), std::nullopt,
                                                         SettingsButtonProminence::secondary, false)));
    page->addGroup(general);

    auto* provider = new SettingsGroup(L("settings.tab.provider"), L("settings.provider.baseURLHelp").remove(QLatin1Char('`')),
                                       L("settings.provider.modelRequired"));
    provider->addEntry(new SettingsRow(L("settings.provider.provider"), SettingsRowIcon::symbol(QStringLiteral("sparkles")),
                                       std::nullopt, std::nullopt, false,
                                       new SettingsMenuButton(QStringLiteral("MiMo"),
                                                              {QStringLiteral("Gemini"), QStringLiteral("MiMo")}, nullptr,
                                                              [](const QVariant& v) { return v.toString(); })));
    // The menu has a single option, which is also the selected one, so its title function can
    // ignore the argument.
    provider->addEntry(new SettingsRow(L("settings.provider.cluster"), std::nullopt, std::nullopt, std::nullopt, true,
                                       new SettingsMenuButton(QStringLiteral("sg"), {QStringLiteral("sg")}, nullptr,
                                                              [](const QVariant&) { return L("cluster.sg"); })));
    // The field is never switched to revealed here, so the row shows its masked form.
    auto* key = new SettingsTextField(L("settings.provider.apiKey"), true,
                                      {L("settings.provider.showKey"), L("settings.provider.hideKey")});
    key->setText(QStringLiteral("secret-key"));
    key->setFixedWidth(220);
    provider->addEntry(new SettingsRow(L("settings.provider.apiKey"), SettingsRowIcon::symbol(QStringLiteral("key")),
                                       std::nullopt, L("settings.provider.getKey"), false, key));
    provider->addEntry(new SettingsToggle(L("popup.pin"), QStringLiteral("pin"), std::nullopt, std::nullopt, false, true));
    provider->addEntry(new SettingsToggle(L("popup.wideLayout"), std::nullopt, std::nullopt, std::nullopt, true, false));
    page->addGroup(provider);

    auto* about = new SettingsGroup(L("about.more"), std::nullopt, std::nullopt);
    about->addEntry(new SettingsRow(L("about.versionLabel"), SettingsRowIcon::symbol(QStringLiteral("info.circle")),
                                    std::nullopt, std::nullopt, false, new SettingsValue(QStringLiteral("0.1.0 (42)"))));
    // A 64-character value without spaces shows how the row deals with text that has nowhere to
    // break.
    about->addEntry(new SettingsRow(QStringLiteral("Build"), std::nullopt, std::nullopt, std::nullopt, false,
                                    new SettingsValue(QStringLiteral("f0e1d2c3b4a5968778695a4b3c2d1e0ff0e1d2c3b4a5968778695a4b3c2d1e0f"), true)));
    about->addEntry(new SettingsLinkRow(L("about.homepage"), SettingsRowIcon::symbol(QStringLiteral("globe")),
                                        QUrl(QStringLiteral("https://vontel.app"))));
    about->addEntry(new SettingsLinkRow(L("about.changelog"), SettingsRowIcon::symbol(QStringLiteral("list.bullet.rectangle")),
                                        QUrl(QStringLiteral("https://vontel.app/changelog"))));
    page->addGroup(about);
    // Only the "top-inset" variant of the page scene gets the inset. WindowScene calls this
    // function with a default state, whose variant is empty, so the same page appears there
    // without one.
    if (state.variant == QLatin1String("top-inset"))
        SettingsContext::setTopInset(page, 52);
    return page;
}

SettingsAboutView* aboutView(bool busy) {
    // The busy flag drives the action's title, its busy state and the optional text after the
    // second title, so the three cannot disagree. That text is wrapped in std::optional because a
    // bare string and std::nullopt have no common type for the conditional.
    return new SettingsAboutView(
        QStringLiteral("Vontel"), std::nullopt, QStringLiteral("0.1.0 (42)"), L("about.versionLabel"),
        SettingsAboutView::Action{busy ? L("about.checking") : L("settings.general.installUpdate"), busy, {}},
        L("settings.general.installUpdate"), busy ? std::optional(L("about.checking")) : std::nullopt,
        {{L("about.homepage"), QUrl(QStringLiteral("https://vontel.app")), SettingsRowIcon::symbol(QStringLiteral("globe"))},
         {L("about.changelog"), QUrl(QStringLiteral("https://vontel.app/changelog")),
          SettingsRowIcon::symbol(QStringLiteral("list.bullet.rectangle"))},
         {L("about.follow"), QUrl(QStringLiteral("https://x.com/vontel")), SettingsRowIcon::symbol(QStringLiteral("at"))}},
        {{QStringLiteral("Pervix"), QUrl(QStringLiteral("https://pervix.app")), std::nullopt}}, L("about.more"));
}

// The settings window as a view the gallery can own: the window's widget, with its controller.
class WindowScene : public QWidget {
public:
    explicit WindowScene(const QString& pane) {
        // Each pane brings a function that makes its content. The general and about panes are
        // filled with the sample views above, while the other two get empty pages, as no variant
        // of the scene selects them.
        const QList<SettingsPane> panes{
            SettingsPane(QStringLiteral("general"), L("settings.tab.general"), QStringLiteral("gearshape"),
                         [] { return page(SceneState{}); }),
            SettingsPane(QStringLiteral("provider"), L("settings.tab.provider"), QStringLiteral("sparkles"),
                         [] { return new SettingsPage; }),
            SettingsPane(QStringLiteral("shortcuts"), L("settings.tab.shortcuts"), QStringLiteral("keyboard"),
                         [] { return new SettingsPage; }),
            SettingsPane(QStringLiteral("about"), L("settings.tab.about"), QStringLiteral("info.circle"),
                         [] { return aboutView(false); }),
        };
        m_settings = std::make_unique<SettingsWindow>(panes, QStringLiteral("Gallery.Settings"));
        // The scene's variant is used directly as the pane's identifier, so a variant name has to
        // equal one of the first arguments above.
        m_settings->setSelection(pane);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The layout makes the window's widget a child of this view, so it is drawn inside the
        // gallery's window instead of opening on its own.
        layout->addWidget(m_settings->window());
        setFixedSize(SettingsWindow::kWidth, SettingsWindow::kHeight);
    }

private:
    // Members are destroyed before the QWidget base deletes its children, so the controller goes
    // first, while its widget still exists.
    std::unique_ptr<SettingsWindow> m_settings;
};

} // namespace

VONTEL_GALLERY_SCENES(kit) {
    // Without variants, a scene is drawn once per appearance and language.
    scenes.add({.name = QStringLiteral("colours"), .build = [](const SceneState&) { return new ColourSwatches; }});
    scenes.add({.name = QStringLiteral("panel-background"),
                .variants = {QStringLiteral("opaque"), QStringLiteral("translucent")},
                .build = [](const SceneState& state) {
                    auto* background = new PanelBackground;
                    background->setTranslucent(state.variant == QLatin1String("translucent"));
                    return background;
                },
                .size = QSize(240, 100)});
    scenes.add({.name = QStringLiteral("symbols"), .build = [](const SceneState&) { return symbolSheet(); }});
    // Only "hovered" and "pressed" need events after the view is shown. "disabled" and "busy" are
    // settled while the view is built, and pointer does nothing for them.
    scenes.add({.name = QStringLiteral("button"),
                .variants = {QStringLiteral("rest"), QStringLiteral("hovered"), QStringLiteral("pressed"),
                             QStringLiteral("disabled"), QStringLiteral("busy")},
                .build = buttons,
                .prepare = [](QWidget* view, const SceneState& state) { pointer<SettingsButton>(view, state.variant); }});
    scenes.add({.name = QStringLiteral("icon-button"),
                .variants = {QStringLiteral("rest"), QStringLiteral("hovered"), QStringLiteral("pressed")},
                .build = [](const SceneState&) { return iconButtons(); },
                .prepare = [](QWidget* view,
                              const SceneState& state) { pointer<SettingsIconButton>(view, state.variant); }});
    scenes.add({.name = QStringLiteral("text-field"),
                .variants = {QStringLiteral("placeholder"), QStringLiteral("filled"), QStringLiteral("focused"),
                             QStringLiteral("secure"), QStringLiteral("secure-long"), QStringLiteral("revealed"),
                             QStringLiteral("accessory")},
                .build = textField,
                .prepare = [](QWidget* view, const SceneState& state) {
                    if (state.variant == QLatin1String("focused") || state.variant == QLatin1String("secure-long")) {
                        // The cast holds because textField returns the field itself, not a holder
                        // around it.
                        gallery::focus(static_cast<SettingsTextField*>(view)->lineEdit());
                        // Focus given with the Tab reason selects the whole text of a line edit.
                        // Moving the cursor to the end without marking clears that selection, and
                        // in "secure-long" it also brings the tail of the text into view.
                        static_cast<SettingsTextField*>(view)->lineEdit()->end(false);
                    }
                }});
    scenes.add({.name = QStringLiteral("menu-button"),
                .variants = {QStringLiteral("rest"), QStringLiteral("hovered")},
                .build = [](const SceneState&) { return row({languageMenu(), sceneMenu()}); },
                .prepare = [](QWidget* view,
                              const SceneState& state) { pointer<SettingsMenuButton>(view, state.variant); }});
    // Here allLanguages adds Traditional Chinese, so two variants in two appearances and three
    // languages give 12 images.
    scenes.add({.name = QStringLiteral("menu-open"),
                .variants = {QStringLiteral("scene"), QStringLiteral("language")},
                .build = openMenu,
                .prepare = [](QWidget* view, const SceneState&) { showOpenMenu(view); },
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("plate"),
                .variants = {QStringLiteral("rest"), QStringLiteral("hovered"), QStringLiteral("focused")},
                .build = [](const SceneState& state) {
                    auto* label = new KitLabel(QStringLiteral("⇧ Ctrl G"), systemFont(13), VaskColor::sand12());
                    label->setAlignment(Qt::AlignCenter);
                    label->setFixedWidth(140);
                    // The hovered and focused looks are passed in as flags, so this scene needs no
                    // prepare step and no events.
                    return settingsPlate(label, state.variant == QLatin1String("hovered"),
                                         state.variant == QLatin1String("focused"));
                }});
    // The board already brings its own space around the anchor, so the gallery adds no margin.
    scenes.add({.name = QStringLiteral("tooltip"),
                .variants = {QStringLiteral("text-below"), QStringLiteral("note"), QStringLiteral("schedule"),
                             QStringLiteral("wrapped-above")},
                .build = tooltipBoard,
                .prepare = [](QWidget* view, const SceneState&) { showTooltip(view); },
                .margins = QMargins(0, 0, 0, 0),
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("settings-window"),
                .variants = {QStringLiteral("general"), QStringLiteral("about")},
                .build = [](const SceneState& state) { return new WindowScene(state.variant); },
                .margins = QMargins(0, 0, 0, 0),
                .allLanguages = true});
    scenes.add({.name = QStringLiteral("about"),
                .variants = {QStringLiteral("idle"), QStringLiteral("busy")},
                .build = [](const SceneState& state) { return aboutView(state.variant == QLatin1String("busy")); },
                .size = QSize(560, 600),
                .margins = QMargins(0, 0, 0, 0)});
    // Ten variants in two appearances and three languages make 60 images, so each new reason adds
    // six.
    scenes.add({.name = QStringLiteral("toast"),
                .variants = {QStringLiteral("symbol"), QStringLiteral("plain"), QStringLiteral("not-replaced"),
                             QStringLiteral("not-replaced-terminal"), QStringLiteral("not-replaced-no-text-field"),
                             QStringLiteral("not-replaced-clipboard-taken"), QStringLiteral("not-replaced-keys-pressed"),
                             QStringLiteral("not-replaced-no-text"), QStringLiteral("replace-unconfirmed"),
                             QStringLiteral("clipboard-unreadable")},
                .build = [](const SceneState& state) {
                    // What Translate Clipboard says when the clipboard's owner does not answer.
                    if (state.variant == QLatin1String("clipboard-unreadable"))
                        return new ToastView(L("popup.clipboardUnreadable"), QStringLiteral("doc.on.clipboard"),
                                             widgets::Theme::Amber::solid().dark());
                    // What Replace says when it could not paste.
                    if (state.variant.startsWith(QLatin1String("not-replaced")) ||
                        state.variant == QLatin1String("replace-unconfirmed")) {
                        // Whole names are compared, so "not-replaced" does not catch the longer
                        // names that begin with it. The last arm serves
                        // "not-replaced-no-text-field", and a new variant with this prefix but no
                        // arm of its own would show that message too.
                        const char* reason = state.variant == QLatin1String("not-replaced")
                                                 ? "popup.notReplacedSelectionChanged"
                                             : state.variant == QLatin1String("not-replaced-terminal")
                                                 ? "popup.notReplacedTerminal"
                                             : state.variant == QLatin1String("replace-unconfirmed")
                                                 ? "popup.replaceUnconfirmed"
                                             : state.variant == QLatin1String("not-replaced-clipboard-taken")
                                                 ? "popup.notReplacedClipboardTaken"
                                             : state.variant == QLatin1String("not-replaced-keys-pressed")
                                                 ? "popup.notReplacedKeysPressed"
                                             : state.variant == QLatin1String("not-replaced-no-text")
                                                 ? "popup.notReplacedNoTextOnClipboard"
                                                 : "popup.notReplacedNoTextField";
                        // Another application's clipboard is left as it is: the result is not there.
                        const bool elsewhere = state.variant == QLatin1String("not-replaced-clipboard-taken") ||
                                               state.variant == QLatin1String("not-replaced-no-text");
                        const char* where = elsewhere ? "popup.resultNotOnClipboard" : "popup.resultOnClipboard";
                        // Two lookups are nested: the sentence about where the result is gets
                        // translated first and is then passed as an argument to the reason's text.
                        return new ToastView(L(reason, L(where)),
                                             QStringLiteral("doc.on.clipboard"),
                                             widgets::Theme::Amber::solid().dark());
                    }
                    // Only "symbol" and "plain" get this far, with the same text and colour, and
                    // they differ in the icon alone. The string is wrapped in std::optional so
                    // that both arms of the conditional have one type.
                    return new ToastView(L("popup.copied"),
                                         state.variant == QLatin1String("symbol")
                                             ? std::optional(QStringLiteral("checkmark.circle"))
                                             : std::nullopt,
                                         QColor(0x30, 0xa4, 0x6c));
                },
                .allLanguages = true});
    // The fixed size of 620 by 700 replaces the page's own size hint, so both variants give images
    // of equal size and the inset can be compared directly.
    scenes.add({.name = QStringLiteral("page"),
                .variants = {QStringLiteral("plain"), QStringLiteral("top-inset")},
                .build = page,
                .size = QSize(620, 700),
                .margins = QMargins(0, 0, 0, 0)});
}
