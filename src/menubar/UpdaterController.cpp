/*
 * Runs update checks on a schedule or on request and condenses their outcome into one status plus
 * the time of the last completed check. Nothing is scheduled until start() is called; after that,
 * changing the automatic flag rearms or stops the probes. Each check sets the status to checking
 * before calling the checker, whose signals come back to the three handlers at the end. Settings,
 * clock, timer and checker are all reached through the services, so each can be replaced.
 */
#include "menubar/UpdaterController.h"

#include "core/Localization.h"
#include "core/UserDefaults.h"
#include "core/VontelLog.h"
#include "menubar/FeedUpdateChecker.h"
#include "menubar/UpdateChecker.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

namespace vontel::menubar {

namespace {

// An abbreviated date (month name, day, year) and a shortened time in the locale's own order and hour cycle.
constexpr const char16_t* kLastCheckedSkeleton = u"yMMMdjmm";

// Asks ICU for the locale's best pattern for the skeleton and formats with it; if any ICU step
// fails, Qt's short local format is used instead.
QString lastCheckedText(const QDateTime& when, const QLocale& locale) {
    const icu::Locale icuLocale(locale.name().toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale, status));
    if (U_SUCCESS(status) && generator) {
        // ICU calls do nothing once the status holds a failure, so the single test after the
        // formatter is built covers the pattern lookup too.
        const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(kLastCheckedSkeleton), status);
        icu::SimpleDateFormat formatter(pattern, icuLocale, status);
        if (U_SUCCESS(status)) {
            icu::UnicodeString out;
            formatter.format(static_cast<UDate>(when.toMSecsSinceEpoch()), out);
            // The length is passed explicitly because ICU's buffer need not be null-terminated.
            return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
        }
    }
    return locale.toString(when.toLocalTime(), QLocale::ShortFormat);
}

// A boolean as QSettings keeps it (a text in its files); none for anything else.
std::optional<bool> storedFlag(const QVariant& value) {
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    // Settings read back from an INI file deliver a boolean as text, so both spellings are matched
    // exactly; "1" or "TRUE" counts as no stored choice.
    if (value.metaType().id() == QMetaType::QString) {
        if (value.toString() == QLatin1String("true"))
            return true;
        if (value.toString() == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

} // namespace

UpdaterController& UpdaterController::shared() {
    // Allocated and never deleted, so no destructor runs during static teardown, when the objects
    // it relies on may already be gone.
    static UpdaterController* instance = new UpdaterController(Services{});
    return *instance;
}

UpdaterController::UpdaterController(Services services, QObject* parent)
    : QObject(parent), m_services(std::move(services)) {
    // Unset services get their defaults before anything below uses them; the settings are read a
    // few lines further on.
    if (!m_services.openSettings)
        m_services.openSettings = [] { return UserDefaults::open(); };
    if (!m_services.schedule) {
        m_services.schedule = [this](std::chrono::milliseconds delay, std::function<void()> fn) {
            QTimer::singleShot(delay, this, std::move(fn));
        };
    }
    if (!m_services.now)
        m_services.now = [] { return QDateTime::currentDateTime(); };

    const std::unique_ptr<QSettings> settings = m_services.openSettings();
    const QVariant stored = settings->value(QLatin1String(kLastCheckedAtKey));
    // A value of another type or an invalid date is ignored, which leaves the controller as if no
    // check had ever completed.
    if (stored.metaType().id() == QMetaType::QDateTime && stored.toDateTime().isValid())
        m_lastCheckedAt = stored.toDateTime();
    // The settings offer the flag as a switch, so a choice to turn checks off outlives the run.
    m_automaticallyChecksForUpdates = storedFlag(settings->value(QLatin1String(kAutomaticallyCheckKey))).value_or(true);

    m_checker = m_services.checker;
    if (!m_checker) {
        m_ownedChecker = std::make_unique<FeedUpdateChecker>(FeedUpdateChecker::Options::ofThisBuild());
        m_checker = m_ownedChecker.get();
    }
    connect(m_checker, &UpdateChecker::didFindValidUpdate, this, &UpdaterController::didFindValidUpdate);
    connect(m_checker, &UpdateChecker::didNotFindUpdate, this, &UpdaterController::didNotFindUpdate);
    connect(m_checker, &UpdateChecker::didAbortWithError, this, &UpdaterController::didAbortWithError);
}

// Defined here, where UpdateChecker is a complete type; the header only declares it, and the
// owning pointer needs the full type to delete it.
UpdaterController::~UpdaterController() = default;

void UpdaterController::setAutomaticallyChecksForUpdates(bool value) {
    // Setting the same value again must not rearm, since that would restart the interval and add
    // another early probe.
    if (value == m_automaticallyChecksForUpdates)
        return;
    m_automaticallyChecksForUpdates = value;
    m_services.openSettings()->setValue(QLatin1String(kAutomaticallyCheckKey), value);
    emit automaticallyChecksForUpdatesChanged(value);
    emit changed();
    configureSchedule();
}

QString UpdaterController::menuTitle() const {
    switch (m_status.kind()) {
    case Status::Kind::updateAvailable: return L(QStringLiteral("updater.menu.updateTo"), m_status.version());
    case Status::Kind::checking: return L(QStringLiteral("updater.menu.checking"));
    case Status::Kind::idle:
    case Status::Kind::upToDate:
    case Status::Kind::failed: break;
    }
    // Idle, up to date and failed share the plain title, so the menu item offers a new check after
    // any of them.
    return L(QStringLiteral("updater.menu.check"));
}

QString UpdaterController::statusMessage() const {
    switch (m_status.kind()) {
    case Status::Kind::updateAvailable: return L(QStringLiteral("updater.status.available"), m_status.version());
    case Status::Kind::failed: return L(QStringLiteral("updater.status.failed"), m_status.message());
    case Status::Kind::idle:
        // The line says that checks run in the background only where they do.
        if (!m_checker->hasFeed())
            return L(QStringLiteral("updater.status.noFeed"));
        if (m_lastCheckedAt) {
            return L(QStringLiteral("updater.status.lastChecked"),
                     lastCheckedText(*m_lastCheckedAt, QLocale(Localization::effectiveCode())));
        }
        if (!m_automaticallyChecksForUpdates)
            return L(QStringLiteral("updater.status.automaticOff"));
        return L(QStringLiteral("updater.status.background"));
    case Status::Kind::checking: return L(QStringLiteral("updater.status.checking"));
    case Status::Kind::upToDate: return L(QStringLiteral("updater.status.upToDate"));
    }
    return {};
}

void UpdaterController::start() {
    if (m_hasStarted)
        return;
    m_hasStarted = true;
    configureSchedule();
}

// Clears the retry count, so a later silent probe that finds the checker busy has its full number
// of retries again.
void UpdaterController::checkForUpdates() {
    m_retryCount = 0;
    setStatus(Status::checking());
    m_checker->checkForUpdates();
}

// Raising the generation first retires the running chain even when the method then returns early,
// which is how switching the flag off stops the repeating probe.
void UpdaterController::configureSchedule() {
    ++m_probeTimerGeneration;
    m_hasProbeTimer = false;
    if (!m_hasStarted || !m_automaticallyChecksForUpdates)
        return;

    // A replaced scheduler knows nothing of this object's lifetime, so the callbacks hold a
    // guarded pointer and do nothing after destruction.
    QPointer<UpdaterController> self(this);
    // Not cancelled by a later rearming: it reads the flag when it runs instead.
    m_services.schedule(m_services.intervals.firstProbe, [self] {
        if (self && self->m_automaticallyChecksForUpdates)
            self->runSilentProbe();
    });

    // The repeating probe: each step schedules the next while its generation is current.
    m_hasProbeTimer = true;
    const quint64 generation = m_probeTimerGeneration;
    // The function refers to itself only weakly; a strong reference would form a cycle and never
    // be freed. The pending callback holds the strong one, so the chain is released once no step
    // is scheduled.
    auto step = std::make_shared<std::function<void()>>();
    *step = [self, generation, weakStep = std::weak_ptr<std::function<void()>>(step)] {
        // If the flag goes off and on again, generation 1 becomes 2 and then 3; the step still
        // waiting from generation 1 sees the mismatch and ends without scheduling another.
        if (!self || self->m_probeTimerGeneration != generation)
            return;
        // The next step is scheduled before the probe, so the rhythm does not depend on how the
        // probe turns out.
        if (auto next = weakStep.lock())
            self->m_services.schedule(self->m_services.intervals.probeInterval, [next] { (*next)(); });
        self->runSilentProbe();
    };
    m_services.schedule(m_services.intervals.probeInterval, [step] { (*step)(); });
}

void UpdaterController::runSilentProbe() {
    if (m_checker->canCheckForUpdates()) {
        m_retryCount = 0;
        setStatus(Status::checking());
        m_checker->checkForUpdateInformation();
        return;
    }
    // Counts 0, 1 and 2 each schedule a retry, so a busy checker is tried four times in all, about
    // three seconds from first to last with the default interval. The count returns to zero only
    // when a check starts.
    if (m_retryCount > 2)
        return;
    ++m_retryCount;
    QPointer<UpdaterController> self(this);
    m_services.schedule(m_services.intervals.retry, [self] {
        if (self)
            self->runSilentProbe();
    });
}

// Called for both real answers, an update or none; a failed check leaves the previous time in
// place.
void UpdaterController::recordCompletedCheck() {
    const QDateTime now = m_services.now();
    m_lastCheckedAt = now;
    m_services.openSettings()->setValue(QLatin1String(kLastCheckedAtKey), now);
    emit lastCheckedAtChanged();
    emit changed();
}

void UpdaterController::setStatus(const Status& status) {
    m_status = status;
    emit statusChanged(m_status);
    emit changed();
}

void UpdaterController::didFindValidUpdate(const UpdateItem& item) {
    // The time is recorded before the status changes, so listeners to the status signal already
    // read the new check time.
    recordCompletedCheck();
    const QString version = item.displayVersionString();
    setStatus(Status::updateAvailable(version));
    VontelLog::log(QStringLiteral("Updater found Vontel ") + version);
}

void UpdaterController::didNotFindUpdate() {
    recordCompletedCheck();
    setStatus(Status::upToDate());
    VontelLog::log(QStringLiteral("Updater found no newer version"));
}

void UpdaterController::didAbortWithError(const UpdateError& error) {
    if (error.domain == QLatin1String(UpdateChecker::kErrorDomain) && error.code == UpdateChecker::kNoUpdateError)
        return;
    setStatus(Status::failed(error.localizedDescription));
    VontelLog::log(QStringLiteral("Updater failed: ") + error.localizedDescription);
}

} // namespace vontel::menubar
