/*
 * Records a key combination for one named shortcut on a clickable plate, with buttons to clear it
 * and to return to its default. A click, Space, Return or a screen reader's press starts a
 * recording, which disables the application's shortcuts and filters the events of the whole
 * application. Key presses then go from the filter to a decision, and from there to the registry
 * or to a refusal that leaves the recording running. What the plate shows is derived again from
 * the current state after each change. Starting and stopping must stay paired, since stopping is
 * what enables the shortcuts again. Without a registry the recorder is shown but records nothing.
 */
#include "menubar/ShortcutRecorder.h"

#include "state/ShortcutNames.h"
#include "core/Localization.h"
#include "kit/colors/VaskColor.h"
#include "kit/settings/KitLabel.h"
#include "kit/settings/SettingsIconButton.h"
#include "kit/settings/SettingsPlate.h"
#include "kit/settings/SystemFont.h"
#include "kit/tooltip/GlassTooltipEmitter.h"
#include "menubar/ThemeColor.h"
#include "platform/ShortcutRegistry.h"
#include "widgets/theme/Theme.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

namespace vontel::menubar {

namespace {

using Action = RecorderDecision::Action;

constexpr int kSpacing = 6;
constexpr qreal kButtonSize = 24;
constexpr qreal kButtonCornerRadius = 6;
constexpr int kClearTrailingPadding = 2;
constexpr qreal kTakenTooltipWidth = 220;

// The modifiers a combination is made of; Keypad and GroupSwitch (and the lock keys, which Qt
// never reports as modifiers) do not count.
constexpr Qt::KeyboardModifiers kCountedModifiers =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
// Shift is left out: Shift with a letter is ordinary typing, so it cannot make a combination by
// itself.
constexpr Qt::KeyboardModifiers kCommandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

// Relies on Qt numbering F1 to F35 without gaps.
bool isFunctionKey(int key) { return key >= Qt::Key_F1 && key <= Qt::Key_F35; }

// Marks the plates, so that the accessibility factory can tell them from other widgets.
constexpr const char* kPlateProperty = "vontelRecorderPlate";

// Climbs from the plate to the nearest recorder above it. The result is null while the plate has
// no such ancestor, as between its creation and its insertion into the recorder's layout, so
// callers must check it.
ShortcutRecorder* recorderOf(QWidget* plate) {
    for (QWidget* w = plate->parentWidget(); w; w = w->parentWidget()) {
        if (auto* recorder = qobject_cast<ShortcutRecorder*>(w))
            return recorder;
    }
    return nullptr;
}

// The plate is a button to a screen reader: named by what it shows, pressed to record or to stop.
class PlateAccessible : public QAccessibleWidget {
public:
    explicit PlateAccessible(QWidget* plate) : QAccessibleWidget(plate, QAccessible::Button) {}

    // The name contains the recorder's label and so changes with the shortcut and the recording
    // state; refresh announces that change.
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            if (ShortcutRecorder* recorder = recorderOf(widget()))
                return L(QStringLiteral("shortcut.plateName"), recorder->name().title(), recorder->label());
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    // Press toggles the recording as a click does. Other actions, and a press on a plate without a
    // recorder, go to the base class.
    void doAction(const QString& name) override {
        ShortcutRecorder* recorder = recorderOf(widget());
        if (name != pressAction() || !recorder) {
            QAccessibleWidget::doAction(name);
            return;
        }
        if (recorder->isRecording())
            recorder->stopRecording();
        else
            recorder->startRecording();
    }
};

// Qt offers objects of many kinds to an installed factory. Null for those that are not plates lets
// Qt go on to its other factories.
QAccessibleInterface* plateAccessible(const QString&, QObject* object) {
    if (object && object->isWidgetType() && object->property(kPlateProperty).toBool())
        return new PlateAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

// Judges one key press without touching any state. F5 alone and Ctrl+Shift+A go on to be recorded,
// while A and Shift+A are refused. A modifier pressed on its own is ignored, so the recording
// waits for the key that completes the combination.
RecorderDecision ShortcutRecorder::decide(int key, Qt::KeyboardModifiers modifiers) {
    if (platform::Shortcut::isModifierKey(key))
        return {Action::ignore, std::nullopt};
    const Qt::KeyboardModifiers counted = modifiers & kCountedModifiers;
    // Escape, Delete and Backspace have their special meaning only without counted modifiers.
    // Delete on the keypad still clears, because its Keypad modifier was masked out above, while
    // Ctrl+Delete goes on as a possible shortcut.
    if (counted == Qt::NoModifier) {
        if (key == Qt::Key_Escape)
            return {Action::cancel, std::nullopt};
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            return {Action::clear, std::nullopt};
    }
    if ((counted & kCommandModifiers) == Qt::NoModifier && !isFunctionKey(key))
        return {Action::refuse, std::nullopt};
    // The event is rebuilt from the counted modifiers alone, so a Keypad or GroupSwitch flag does
    // not get into the stored shortcut. A combination that Shortcut cannot represent is refused.
    const QKeyEvent event(QEvent::KeyPress, key, counted);
    const std::optional<platform::Shortcut> shortcut = platform::Shortcut::fromKeyEvent(event);
    if (!shortcut)
        return {Action::refuse, std::nullopt};
    return {Action::record, shortcut};
}

// Editing chords that no recorder may take. They have ids of their own, so a conflict can name its
// holder in the same field whether that is a reserved chord or another shortcut.
const QList<ReservedChord>& ShortcutRecorder::reservedChords() {
    static const QList<ReservedChord> chords{
        {platform::Shortcut(Qt::Key_W, Qt::ControlModifier), QStringLiteral("reserved.closeWindow"),
         QStringLiteral("shortcut.reserved.closeWindow")},
        {platform::Shortcut(Qt::Key_C, Qt::ControlModifier), QStringLiteral("reserved.copy"),
         QStringLiteral("shortcut.reserved.copy")},
        {platform::Shortcut(Qt::Key_V, Qt::ControlModifier), QStringLiteral("reserved.paste"),
         QStringLiteral("shortcut.reserved.paste")},
        {platform::Shortcut(Qt::Key_X, Qt::ControlModifier), QStringLiteral("reserved.cut"),
         QStringLiteral("shortcut.reserved.cut")},
        {platform::Shortcut(Qt::Key_Z, Qt::ControlModifier), QStringLiteral("reserved.undo"),
         QStringLiteral("shortcut.reserved.undo")},
        {platform::Shortcut(Qt::Key_A, Qt::ControlModifier), QStringLiteral("reserved.selectAll"),
         QStringLiteral("shortcut.reserved.selectAll")},
    };
    return chords;
}

ShortcutRecorder::ShortcutRecorder(platform::ShortcutRegistry* registry, platform::ShortcutName name, QWidget* parent)
    : QWidget(parent), m_registry(registry), m_name(std::move(name)), m_beep(&QApplication::beep) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);

    m_resetButton = new kit::SettingsIconButton(QStringLiteral("arrow.counterclockwise"),
                                                L(QStringLiteral("shortcut.reset")), kButtonSize, kButtonCornerRadius);
    connect(m_resetButton, &kit::SettingsIconButton::clicked, this, &ShortcutRecorder::reset);
    layout->addWidget(m_resetButton, 0, Qt::AlignVCenter);

    // A static local installs the factory once per process, however many recorders are created.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(plateAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    m_plate = new kit::SettingsPlate;
    m_plate->setProperty(kPlateProperty, true);
    // Tab reaches the plate, and Space or Return starts recording as a click does.
    m_plate->setFocusPolicy(Qt::StrongFocus);
    m_plate->setFixedSize(kPlateWidth, kit::SettingsPlate::kHeight);
    // Makes Qt send the hover events that eventFilter uses for the plate's highlight.
    m_plate->setAttribute(Qt::WA_Hover);
    m_plate->setCursor(Qt::PointingHandCursor);
    m_plate->installEventFilter(this);
    auto* plateLayout = new QHBoxLayout(m_plate);
    plateLayout->setContentsMargins(0, 0, 0, 0);
    m_caption = new kit::KitLabel(QString(), kit::systemFont(kCaptionSize), kit::VaskColor::sand11(), m_plate);
    m_caption->setAlignment(Qt::AlignCenter);
    // Clicks on the text must reach the plate, whose event filter does the toggling.
    m_caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    plateLayout->addWidget(m_caption);
    // The clear button lies over the plate's trailing end; the caption stays centred.
    m_clearButton = new kit::SettingsIconButton(QStringLiteral("xmark"), L(QStringLiteral("shortcut.clear")),
                                                kButtonSize, kButtonCornerRadius, m_plate);
    connect(m_clearButton, &kit::SettingsIconButton::clicked, this, &ShortcutRecorder::clear);
    layout->addWidget(m_plate, 0, Qt::AlignVCenter);

    if (m_registry) {
        m_shortcut = m_registry->shortcut(m_name);
        // A conflict said no more than its moment: any change of a shortcut may have resolved it.
        connect(m_registry, &platform::ShortcutRegistry::shortcutChanged, this, [this] { setConflict(std::nullopt); });
    }
    refresh();
}

// Destroying a recorder in mid-recording must still enable the shortcuts again. The plate and its
// buttons are alive at this point, because QWidget deletes its children only after this body has
// run, so the refresh inside stopRecording can use them.
ShortcutRecorder::~ShortcutRecorder() { stopRecording(); }

QString ShortcutRecorder::label() const {
    if (m_isRecording)
        return L(QStringLiteral("shortcut.pressKeys"));
    if (!m_shortcut)
        return L(QStringLiteral("shortcut.record"));
    return m_shortcut->displayText();
}

// The flag is set before setConflict, whose refresh reads it. The early return keeps a second call
// from disabling the shortcuts and installing the filter twice.
void ShortcutRecorder::startRecording() {
    if (m_isRecording || !m_registry)
        return;
    m_isRecording = true;
    setConflict(std::nullopt);
    m_registry->disable(ShortcutNames::all());
    // Every key press of the application comes here first, before any window's shortcuts.
    qApp->installEventFilter(this);
    // Key presses go to the window with the focus, so a recording ends when that window changes.
    m_focusConnection = connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { stopRecording(); });
    refresh();
    emit recordingChanged(true);
}

// May be called at any time, and without a recording it changes nothing shown and emits nothing.
// The application pointer is checked because a recorder can be destroyed after the application
// object. The registry needs no check past the early return, since a recording starts only with
// one.
void ShortcutRecorder::stopRecording() {
    if (qApp)
        qApp->removeEventFilter(this);
    disconnect(m_focusConnection);
    if (!m_isRecording)
        return;
    m_isRecording = false;
    m_registry->enable(ShortcutNames::all());
    // A refusal explains the recording it happened in; under a plate that no longer records it
    // would read as a fault of the shortcut shown.
    setConflict(std::nullopt);
    refresh();
    emit recordingChanged(false);
}

void ShortcutRecorder::handle(const QKeyEvent& event) {
    if (!m_isRecording)
        return;
    const RecorderDecision decision = decide(event.key(), event.modifiers());
    switch (decision.action) {
    case Action::ignore: return;
    case Action::cancel: stopRecording(); return;
    // The local copy is emptied before stopRecording, whose refresh shows it.
    case Action::clear:
        m_registry->setShortcut(m_name, std::nullopt);
        m_shortcut.reset();
        stopRecording();
        return;
    case Action::refuse:
        if (m_beep)
            m_beep();
        return;
    // A combination already held leaves the recording running, so the user can press another at
    // once.
    case Action::record:
        if (refuseConflict(*decision.shortcut))
            return;
        m_registry->setShortcut(m_name, decision.shortcut);
        m_shortcut = decision.shortcut;
        stopRecording();
        return;
    }
}

// Stopping comes first because it clears the conflict of a running recording; done later, it would
// erase the one that refuseConflict may set here. If the default is held elsewhere, the current
// shortcut stays as it is. A name without a default skips that check.
void ShortcutRecorder::reset() {
    stopRecording();
    if (!m_registry || (m_name.defaultShortcut && refuseConflict(*m_name.defaultShortcut)))
        return;
    m_registry->reset({m_name});
    m_shortcut = m_registry->shortcut(m_name);
    refresh();
}

void ShortcutRecorder::clear() {
    if (!m_registry)
        return;
    m_registry->setShortcut(m_name, std::nullopt);
    m_shortcut.reset();
    refresh();
}

// Derives the caption, colours, tooltip, accessible texts and buttons from the current members.
// Whoever changes one of those members must call this afterwards.
void ShortcutRecorder::refresh() {
    m_caption->setText(label());
    // Five plates with the same buttons: each says whose it is.
    m_clearButton->setAccessibleName(L(QStringLiteral("shortcut.clearFor"), m_name.title()));
    m_resetButton->setAccessibleName(L(QStringLiteral("shortcut.resetFor"), m_name.title()));
    if (QAccessible::isActive()) {
        QAccessibleEvent named(m_plate, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&named);
    }
    // A combination another program holds never reaches us: shown in the error colour, with why.
    const bool taken = isTakenByOther();
    if (taken)
        m_caption->setColor(adaptive(widgets::Theme::Red::textLow()));
    else
        m_caption->setColor(m_isRecording || !m_shortcut ? kit::VaskColor::sand11() : kit::VaskColor::sand12());
    if (taken) {
        kit::vaskTooltip(m_plate, L(QStringLiteral("shortcut.taken")), kTakenTooltipWidth);
    } else {
        // At once: a note waiting for deletion would be found and reused by the next refresh.
        delete kit::GlassTooltipEmitter::of(m_plate);
    }
    // Said on the plate, where the keyboard is, so a screen reader that reads the focus hears why.
    const QString description = !m_refusalNote.isEmpty() ? m_refusalNote
                                : taken                  ? L(QStringLiteral("shortcut.taken"))
                                                         : QString();
    // Hovering refreshes too, usually with the same description, so it is set only when it
    // differs.
    if (m_plate->accessibleDescription() != description)
        m_plate->setAccessibleDescription(description);
    m_plate->setHovered(m_hovered || m_isRecording);
    m_plate->setFocused(m_isRecording);
    m_clearButton->setVisible(m_shortcut.has_value() && !m_isRecording);
    // Shown whenever the shortcut differs from the default, so also after clearing a shortcut that
    // has one. With no default and no shortcut it is hidden.
    m_resetButton->setVisible(m_shortcut != m_name.defaultShortcut);
    placeClearButton();
}

// True means the combination is held and the caller must store nothing. Reserved chords are looked
// up first and the registry only if none matches: Ctrl+C gives the holder "reserved.copy" without
// asking it. Needs a registry, which both callers make sure of.
bool ShortcutRecorder::refuseConflict(const platform::Shortcut& shortcut) {
    std::optional<QString> holderId;
    for (const ReservedChord& reserved : reservedChords()) {
        if (reserved.shortcut == shortcut)
            holderId = reserved.holderId;
    }
    if (!holderId) {
        if (const std::optional<platform::ShortcutName> holder = m_registry->holderOf(shortcut, m_name.id))
            holderId = holder->id;
    }
    if (!holderId)
        return false;
    if (m_beep)
        m_beep();
    setConflict(ShortcutConflict{shortcut, *holderId});
    return true;
}

// The conflict is stored before the signal, so a slot can answer with setRefusalNote, which drops
// a note when there is no conflict. Refusing the same combination twice beeps twice but signals
// once.
void ShortcutRecorder::setConflict(const std::optional<ShortcutConflict>& conflict) {
    if (conflict == m_conflict)
        return;
    m_conflict = conflict;
    if (!conflict)
        m_refusalNote.clear();
    emit conflictChanged();
    refresh();
}

void ShortcutRecorder::setRefusalNote(const QString& note) {
    if (!m_conflict || note == m_refusalNote)
        return;
    m_refusalNote = note;
    refresh();
}

// False during a recording, when the plate shows the prompt and not the shortcut.
bool ShortcutRecorder::isTakenByOther() const {
    return !m_isRecording && m_shortcut && m_registry && m_registry->isTakenByOther(m_name);
}

// The button is in no layout, so it is placed by hand, again after each resize of the plate. A 24
// by 24 button on a plate 100 wide and 28 high goes to x = 100 - 24 - 2 = 74 and y = (28 - 24) / 2
// = 2.
void ShortcutRecorder::placeClearButton() {
    const QSize size = m_clearButton->sizeHint();
    m_clearButton->setGeometry(m_plate->width() - size.width() - kClearTrailingPadding,
                               (m_plate->height() - size.height()) / 2, size.width(), size.height());
}

// Serves two filters: one on the plate for its whole life, and one on the application during a
// recording. The application's runs first, and returning true there keeps the event from the
// plate's filter as well.
bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_plate) {
        switch (event->type()) {
        case QEvent::HoverEnter:
        case QEvent::Enter:
            m_hovered = true;
            refresh();
            break;
        case QEvent::HoverLeave:
        case QEvent::Leave:
            m_hovered = false;
            refresh();
            break;
        case QEvent::Resize: placeClearButton(); break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool press = key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // The repeats of a held key do not start a recording. The Keypad modifier is allowed
            // because the keypad's Enter carries it.
            if (!m_isRecording && press && !key->isAutoRepeat() &&
                (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                startRecording();
                return true;
            }
            break;
        }
        // Toggles on release inside the plate, so a press dragged off it does nothing. When this
        // ends a recording, returning true also matters for the second filter, which would
        // otherwise see the same release and start a new one.
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && m_plate->rect().contains(
                                                                                    static_cast<QMouseEvent*>(event)->position().toPoint())) {
                if (m_isRecording)
                    stopRecording();
                else
                    startRecording();
                return true;
            }
            break;
        default: break;
        }
    }
    if (!m_isRecording)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Claimed, so no window or menu shortcut runs; the press itself follows as a KeyPress.
        event->accept();
        return true;
    // Consumed whatever the decision, so the Escape that cancels a recording does not also reach
    // the window.
    case QEvent::KeyPress:
        event->accept();
        handle(*static_cast<QKeyEvent*>(event));
        return true;
    case QEvent::KeyRelease:
        event->accept();
        return true;
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click on the plate is the plate's own toggle; any other click ends recording once it
        // has been delivered.
        const bool onPlate = watched == m_plate || m_plate->isAncestorOf(qobject_cast<QWidget*>(watched));
        // Qt sends a click to the native window object before the widget. That object is not a
        // widget, and without this test a click on the plate would count as one outside it.
        if (watched->isWidgetType() && !onPlate &&
            (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton))
            QTimer::singleShot(0, this, &ShortcutRecorder::stopRecording);
        return false;
    }
    default: return false;
    }
}

// Reads the shortcut again, because a change made elsewhere only clears the conflict and does not
// update the copy held here.
void ShortcutRecorder::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_registry)
        m_shortcut = m_registry->shortcut(m_name);
    refresh();
}

// The conflict is cleared separately because stopRecording leaves it alone when no recording runs,
// as after a refused reset.
void ShortcutRecorder::hideEvent(QHideEvent* event) {
    stopRecording();
    setConflict(std::nullopt);
    QWidget::hideEvent(event);
}

} // namespace vontel::menubar
