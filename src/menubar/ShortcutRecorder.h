#pragma once

#include "platform/Shortcut.h"
#include "platform/ShortcutName.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;

namespace vontel {

namespace kit {
class KitLabel;
class SettingsIconButton;
class SettingsPlate;
} // namespace kit

namespace platform {
class ShortcutRegistry;
} // namespace platform

namespace menubar {

// What the recorder makes of one key press while it records.
struct RecorderDecision {
    enum class Action {
        ignore, // a modifier or lock key on its own: nothing happens, no beep
        cancel, // Escape: stop, keep the stored shortcut
        clear,  // Delete or Backspace: remove the shortcut
        refuse, // not a usable combination: beep and go on recording
        record, // store `shortcut`
    };
    Action action = Action::ignore;
    std::optional<platform::Shortcut> shortcut;

    bool operator==(const RecorderDecision&) const = default;
};

// A combination the recorder refused because another of the program's shortcuts has it.
struct ShortcutConflict {
    platform::Shortcut shortcut;
    QString holderId;

    bool operator==(const ShortcutConflict&) const = default;
};

// A chord applications keep for their own editing or closing, refused as if the action it stands
// for held it.
struct ReservedChord {
    platform::Shortcut shortcut;
    QString holderId;
    // The string table's title of that action.
    QString titleKey;
};

// The control that shows one name's shortcut and records a new one: a click on its plate, or Space
// or Return while the plate has the keyboard focus, starts recording, during which every key press of the application comes here (the global shortcuts are
// disabled and window shortcuts such as Ctrl+W do not run) until a combination is stored, Escape
// cancels, Delete or Backspace clears, or a click, another window, or leaving the screen ends it.
// A combination needs Ctrl, Alt or Meta, except F1 to F35, which may stand alone or with Shift;
// Caps Lock and Num Lock never count as modifiers. A combination (or a default to reset to) that
// another of the program's shortcuts has, or that applications keep for editing or closing (Ctrl+W,
// Ctrl+C, Ctrl+V, Ctrl+X, Ctrl+Z, Ctrl+A), is refused with a beep and kept as the recorder's conflict
// until the recording ends (refused on reset: until the next recording or the recorder is hidden),
// said on the plate for screen readers; one that another program holds is stored and shown as the
// registry reports it, in the error colour with a note. Main thread.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlateWidth = 150;
    static constexpr qreal kCaptionSize = 13;

    ShortcutRecorder(platform::ShortcutRegistry* registry, platform::ShortcutName name, QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    // The outcome of a key press with these modifiers (as Qt reports them) while recording.
    static RecorderDecision decide(int key, Qt::KeyboardModifiers modifiers);
    static const QList<ReservedChord>& reservedChords();

    const platform::ShortcutName& name() const { return m_name; }
    std::optional<platform::Shortcut> shortcut() const { return m_shortcut; }
    bool isRecording() const { return m_isRecording; }
    QString label() const;
    // The shortcut is shown but another program holds it, as the registry reports.
    bool isTakenByOther() const;
    // The last combination refused because another name has it, while the recording it happened
    // in lasts (a refused reset: until the next recording, change or hiding).
    std::optional<ShortcutConflict> conflict() const { return m_conflict; }
    // How the refusal reads, given by whoever shows it: the plate's description while it lasts.
    void setRefusalNote(const QString& note);

    void startRecording();
    void stopRecording();
    // Handles a key press while recording.
    void handle(const QKeyEvent& event);

    // The refusal sound; QApplication::beep unless replaced (tests count it).
    void setBeep(std::function<void()> beep) { m_beep = std::move(beep); }

    kit::SettingsPlate* plate() const { return m_plate; }
    kit::KitLabel* caption() const { return m_caption; }
    kit::SettingsIconButton* clearButton() const { return m_clearButton; }
    kit::SettingsIconButton* resetButton() const { return m_resetButton; }

signals:
    void recordingChanged(bool recording);
    void conflictChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reset();
    void clear();
    void refresh();
    void placeClearButton();
    // True (after the beep) when another name has the combination or applications keep it.
    bool refuseConflict(const platform::Shortcut& shortcut);
    void setConflict(const std::optional<ShortcutConflict>& conflict);

    platform::ShortcutRegistry* m_registry;
    platform::ShortcutName m_name;
    std::optional<platform::Shortcut> m_shortcut;
    std::optional<ShortcutConflict> m_conflict;
    QString m_refusalNote;
    bool m_isRecording = false;
    bool m_hovered = false;
    std::function<void()> m_beep;
    QMetaObject::Connection m_focusConnection;

    kit::SettingsIconButton* m_resetButton = nullptr;
    kit::SettingsPlate* m_plate = nullptr;
    kit::KitLabel* m_caption = nullptr;
    kit::SettingsIconButton* m_clearButton = nullptr;
};

} // namespace menubar
} // namespace vontel
