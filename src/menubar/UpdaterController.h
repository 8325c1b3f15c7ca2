#pragma once

#include <QDateTime>
#include <QObject>
#include <QSettings>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace vontel::menubar {

class UpdateChecker;
struct UpdateItem;
struct UpdateError;

// The one update controller of the run: a silent probe 1.5 s after start and then every four hours,
// the user-initiated check, and the checker's answers reduced to one status with the time of the
// last completed check. Main thread.
class UpdaterController : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)
    Q_PROPERTY(QString menuTitle READ menuTitle NOTIFY statusChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)

public:
    class Status {
    public:
        enum class Kind { idle, checking, upToDate, updateAvailable, failed };

        static Status idle() { return {Kind::idle, {}}; }
        static Status checking() { return {Kind::checking, {}}; }
        static Status upToDate() { return {Kind::upToDate, {}}; }
        static Status updateAvailable(const QString& version) { return {Kind::updateAvailable, version}; }
        static Status failed(const QString& message) { return {Kind::failed, message}; }

        Kind kind() const { return m_kind; }
        // The version of updateAvailable; empty for the other cases.
        QString version() const { return m_kind == Kind::updateAvailable ? m_text : QString(); }
        // The message of failed; empty for the other cases.
        QString message() const { return m_kind == Kind::failed ? m_text : QString(); }

        bool operator==(const Status&) const = default;

    private:
        Status(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}
        Kind m_kind;
        QString m_text;
    };

    static constexpr const char* kLastCheckedAtKey = "updates_last_checked_at";
    static constexpr const char* kAutomaticallyCheckKey = "automatically_check_for_updates";

    struct Intervals {
        std::chrono::milliseconds firstProbe{1500};
        std::chrono::milliseconds probeInterval{std::chrono::hours(4)};
        std::chrono::milliseconds retry{1000};
    };
    using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> fn)>;

    // What the controller reaches outside itself; unset members take the program's own.
    struct Services {
        // Not owned; must outlive the controller. Null: the feed checker of the build.
        UpdateChecker* checker = nullptr;
        std::function<std::unique_ptr<QSettings>()> openSettings;
        // Runs fn once after the delay on the main thread; unset: a Qt single-shot timer.
        Scheduler schedule;
        std::function<QDateTime()> now;
        Intervals intervals;
    };

    // The instance of the run, created on first use on the main thread.
    static UpdaterController& shared();

    explicit UpdaterController(Services services, QObject* parent = nullptr);
    ~UpdaterController() override;

    Status status() const { return m_status; }
    std::optional<QDateTime> lastCheckedAt() const { return m_lastCheckedAt; }
    // Starts as the stored choice, true when there is none; probes run only while it is true.
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    // A different value is stored and the schedule armed again (or stopped).
    void setAutomaticallyChecksForUpdates(bool value);

    // The title of the status menu's update item.
    QString menuTitle() const;
    // The status in one line, for the About pane.
    QString statusMessage() const;

    // Arms the schedule; only the first call does anything.
    void start();
    // The check the user asked for.
    void checkForUpdates();

signals:
    void statusChanged(const vontel::menubar::UpdaterController::Status& status);
    void lastCheckedAtChanged();
    void automaticallyChecksForUpdatesChanged(bool value);
    // Any published value changed.
    void changed();

private:
    void configureSchedule();
    void runSilentProbe();
    void recordCompletedCheck();
    void setStatus(const Status& status);
    void didFindValidUpdate(const UpdateItem& item);
    void didNotFindUpdate();
    void didAbortWithError(const UpdateError& error);

    Services m_services;
    std::unique_ptr<UpdateChecker> m_ownedChecker;
    UpdateChecker* m_checker = nullptr;
    Status m_status = Status::idle();
    std::optional<QDateTime> m_lastCheckedAt;
    bool m_automaticallyChecksForUpdates = true;
    bool m_hasStarted = false;
    int m_retryCount = 0;
    // The repeating probe is a chain of one-off steps; a new generation ends the old chain.
    quint64 m_probeTimerGeneration = 0;
    bool m_hasProbeTimer = false;
};

} // namespace vontel::menubar

Q_DECLARE_METATYPE(vontel::menubar::UpdaterController::Status)
