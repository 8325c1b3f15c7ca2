/*
 * Drives an UpdaterController through injected services: a fake checker that the test ends by
 * hand, a clock that the test advances, a fixed date and an ini file in a temporary directory. A
 * typical test starts the controller or asks for a check, moves the clock or finishes the check,
 * then reads back status, texts, stored values and log lines. Scheduled delays pass through
 * clock.advance(), so 1500 ms and 4 h are tested to the millisecond without waiting. The last two
 * tests use a FeedUpdateChecker instead of the fake; its results arrive through the event loop, so
 * they wait for the status signal.
 */
#include "app/FakeUpdateChecker.h"
#include "LogCapture.h"
#include "app/ManualScheduler.h"
#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"

#include "core/Localization.h"
#include "menubar/FeedUpdateChecker.h"
#include "menubar/UpdaterController.h"
#include "platform/fake/FakeUrlOpener.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace std::chrono_literals;
using vontel::menubar::UpdateChecker;
using vontel::menubar::UpdaterController;
using Status = UpdaterController::Status;

namespace {

// A whole minute in UTC, so comparing it after a trip through the settings depends neither on the
// machine's time zone nor on fractions of a second.
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 41), Qt::UTC);

// GoogleTest builds a new fixture for each test, which gives it its own directory, checker and
// clock. Loops inside one test share them and have to reset what they change.
class UpdaterControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected texts are English, so the language is pinned here instead of being taken
        // from the machine; TearDown() lifts the override with nullopt.
        vontel::Localization::setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-US")});
        settings()->remove(QString());
    }
    void TearDown() override { vontel::Localization::setPreferredLanguagesForTesting(std::nullopt); }

    // Opens a new QSettings on the same file at each call. QSettings objects for one file in one
    // process see each other's changes at once, so a test can read through its own object what the
    // controller wrote through another.
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(m_dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    }

    // The services borrow the fixture's checker and capture the fixture itself, so the controller
    // must not outlive it. The tests hold it in a local, which is destroyed first. Stored values
    // that a test needs are written before this call.
    std::unique_ptr<UpdaterController> makeController() {
        UpdaterController::Services services;
        services.checker = &checker;
        services.openSettings = [this] { return settings(); };
        services.schedule = clock.scheduler();
        services.now = [] { return kNow; };
        return std::make_unique<UpdaterController>(std::move(services));
    }

    // Declared first and so destroyed last; the directory and the settings file in it go away with
    // the fixture.
    QTemporaryDir m_dir;
    vontel::test::FakeUpdateChecker checker;
    vontel::test::ManualScheduler clock;
};

TEST_F(UpdaterControllerTest, ProbesOnceAfterStartAndThenEveryFourHours) {
    auto controller = makeController();
    // Long enough for two whole intervals, so a schedule armed by the constructor would show up
    // here.
    clock.advance(10h);
    EXPECT_EQ(checker.backgroundChecks, 0) << "nothing is scheduled before start()";

    controller->start();
    controller->start();
    // 1499 ms is one millisecond short of the first probe; the next step of 1 ms reaches it
    // exactly.
    clock.advance(1499ms);
    EXPECT_EQ(checker.backgroundChecks, 0);
    clock.advance(1ms);
    EXPECT_EQ(checker.backgroundChecks, 1);
    EXPECT_EQ(controller->status(), Status::checking());
    checker.finishNotFound();

    // The 4 h count from start(), not from the first probe. 1500 ms of them are spent, so this
    // step ends exactly 4 h after start().
    clock.advance(4h - 1500ms);
    EXPECT_EQ(checker.backgroundChecks, 2);
    // The second and third checks are left unfinished and the count still has to reach 4: a status
    // of checking does not hold back a scheduled probe.
    clock.advance(4h);
    clock.advance(4h);
    EXPECT_EQ(checker.backgroundChecks, 4) << "a second start() must not have armed a second schedule";
    EXPECT_EQ(checker.userChecks, 0);
}

TEST_F(UpdaterControllerTest, TurningAutomaticChecksOffStopsProbesAndOnArmsThemAgain) {
    auto controller = makeController();
    controller->start();
    clock.advance(1500ms);
    ASSERT_EQ(checker.backgroundChecks, 1);
    checker.finishNotFound();

    controller->setAutomaticallyChecksForUpdates(false);
    EXPECT_EQ(settings()->value(UpdaterController::kAutomaticallyCheckKey), QVariant(false));
    // Spans three intervals, none of which may produce a probe.
    clock.advance(12h);
    EXPECT_EQ(checker.backgroundChecks, 1);

    controller->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(settings()->value(UpdaterController::kAutomaticallyCheckKey), QVariant(true));
    clock.advance(1500ms);
    EXPECT_EQ(checker.backgroundChecks, 2);
    checker.finishNotFound();
    // Turning the flag on begins a new schedule: 1500 ms to the first probe, then 4 h counted from
    // the switch. The switch came 12 h and 1.5 s after start(), so the probe is due at 16 h and
    // 1.5 s. A schedule surviving from start() would add one at 16 h and make the count 4.
    clock.advance(4h - 1500ms);
    EXPECT_EQ(checker.backgroundChecks, 3);
}

// The flag goes off inside the 1500 ms before the first probe. Counting canCheck queries instead
// of started checks shows that the checker is not even asked. The 5 h cover the first delay and
// one whole interval.
TEST_F(UpdaterControllerTest, PendingFirstProbeReadsTheFlagWhenItRuns) {
    auto controller = makeController();
    controller->start();
    controller->setAutomaticallyChecksForUpdates(false);
    clock.advance(5h);
    EXPECT_EQ(checker.canCheckQueries, 0);
    EXPECT_EQ(controller->status(), Status::idle());
}

TEST_F(UpdaterControllerTest, FlagChangesBeforeStartArmNothing) {
    auto controller = makeController();
    // The flag is on by default, so it goes off first to make the second call a real change.
    // Without start(), even that change must not arm a schedule.
    controller->setAutomaticallyChecksForUpdates(false);
    controller->setAutomaticallyChecksForUpdates(true);
    clock.advance(5h);
    EXPECT_EQ(checker.canCheckQueries, 0);
}

// The flag follows a stored boolean; a missing value or one that cannot be read as a boolean
// counts as true. The probe after 1500 ms shows that the schedule obeys the same value the getter
// reports.
TEST_F(UpdaterControllerTest, FlagStartsFromTheStoredChoiceElseTrue) {
    struct Case {
        const char* name;
        QVariant stored;
        bool expected;
    };
    const std::vector<Case> cases{
        {"nothing stored", QVariant(), true},
        {"turned off", QVariant(false), false},
        {"turned on", QVariant(true), true},
        {"not a boolean", QVariant(QStringLiteral("sometimes")), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one settings file, so the value of the case before has to go. An invalid
        // QVariant then leaves the key absent.
        settings()->remove(QString());
        if (c.stored.isValid())
            settings()->setValue(UpdaterController::kAutomaticallyCheckKey, c.stored);
        auto controller = makeController();
        EXPECT_EQ(controller->automaticallyChecksForUpdates(), c.expected);
        controller->start();
        clock.advance(1500ms);
        EXPECT_EQ(checker.backgroundChecks > 0, c.expected) << "probes run only while the flag is on";
        // The checker outlives the controller of this case, so its count is reset by hand. The
        // clock runs on too, but four cases move it by only 6 s, far short of a 4 h probe.
        checker.backgroundChecks = 0;
    }
}

TEST_F(UpdaterControllerTest, ProbeThatCannotCheckRetriesThreeTimesOneSecondApartThenGivesUp) {
    checker.canCheck = false;
    auto controller = makeController();
    controller->start();
    clock.advance(1500ms);
    EXPECT_EQ(checker.canCheckQueries, 1);
    // Attempts 2 to 4 are the three retries, due 2.5, 3.5 and 4.5 s after start(). Stopping at 999
    // ms and then adding 1 ms proves the gap from both sides.
    for (int attempt = 2; attempt <= 4; ++attempt) {
        clock.advance(999ms);
        EXPECT_EQ(checker.canCheckQueries, attempt - 1);
        clock.advance(1ms);
        EXPECT_EQ(checker.canCheckQueries, attempt);
    }
    clock.advance(1h);
    EXPECT_EQ(checker.canCheckQueries, 4);
    EXPECT_EQ(checker.startedChecks(), 0);
    EXPECT_EQ(controller->status(), Status::idle()) << "the status keeps its value while a probe waits";

    // The counter stays spent: the next scheduled probe makes a single attempt.
    clock.advance(4h);
    // The clock stands at 5 h and 4.5 s after start(), past the probe due at 4 h, which asked
    // once. Retries granted anew would push the count beyond 5, at the latest in the one-second
    // steps below.
    EXPECT_EQ(checker.canCheckQueries, 5);
    for (int second = 0; second < 5; ++second)
        clock.advance(1s);
    EXPECT_EQ(checker.canCheckQueries, 5);
}

TEST_F(UpdaterControllerTest, UserCheckResetsTheRetriesOfLaterProbes) {
    checker.canCheck = false;
    auto controller = makeController();
    controller->start();
    clock.advance(1500ms);
    // Three of these steps run the retries and the fourth shows that no other follows: 1 + 3 = 4
    // queries.
    for (int retry = 0; retry < 4; ++retry)
        clock.advance(1s);
    ASSERT_EQ(checker.canCheckQueries, 4);

    // A check by the user goes to the checker although canCheck is false, and without a query: the
    // count is still 4 until the next probe makes it 5.
    controller->checkForUpdates();
    EXPECT_EQ(checker.userChecks, 1);
    EXPECT_EQ(controller->status(), Status::checking());
    checker.finishNotFound();

    // 1.5 s and 4 s have passed since start(), so taking both off lands exactly on the probe due
    // at 4 h.
    clock.advance(4h - 1500ms - 4s);
    EXPECT_EQ(checker.canCheckQueries, 5);
    for (int retry = 0; retry < 4; ++retry)
        clock.advance(1s);
    // The probe has its three retries again, 5 + 3 = 8. Without the user's check in between, the
    // count would stay at 5, as in the test above.
    EXPECT_EQ(checker.canCheckQueries, 8);
}

TEST_F(UpdaterControllerTest, OutcomesSetStatusRecordTheCheckAndLog) {
    vontel::test::LogCapture log;
    auto controller = makeController();
    QList<Status> published;
    // Connected before the first check, so the list also holds the change to checking that
    // checkForUpdates() makes.
    QObject::connect(controller.get(), &UpdaterController::statusChanged,
                     [&](const Status& status) { published << status; });

    controller->checkForUpdates();
    checker.finishFound(QStringLiteral("1.4.0"), QStringLiteral("140"));
    // The version and the build are joined into one text, "1.4.0 (140)", which the status and the
    // log line share.
    EXPECT_EQ(controller->status(), Status::updateAvailable(QStringLiteral("1.4.0 (140)")));
    EXPECT_EQ(controller->lastCheckedAt(), kNow);
    EXPECT_EQ(settings()->value(UpdaterController::kLastCheckedAtKey).toDateTime(), kNow);

    controller->checkForUpdates();
    checker.finishNotFound();
    EXPECT_EQ(controller->status(), Status::upToDate());

    // Two checks give exactly four entries, checking and then the outcome for each, so a repeated
    // or skipped signal fails the comparison.
    EXPECT_EQ(published, (QList<Status>{Status::checking(), Status::updateAvailable(QStringLiteral("1.4.0 (140)")),
                                        Status::checking(), Status::upToDate()}));
    EXPECT_EQ(log.lines(), (QStringList{QStringLiteral("Updater found Vontel 1.4.0 (140)"),
                                        QStringLiteral("Updater found no newer version")}));
}

TEST_F(UpdaterControllerTest, FailureKeepsTheDateOfTheLastCompletedCheck) {
    // Differs from kNow, so a failure that wrongly recorded the current time would be noticed.
    const QDateTime earlier(QDate(2025, 12, 1), QTime(8, 0), Qt::UTC);
    settings()->setValue(UpdaterController::kLastCheckedAtKey, earlier);
    vontel::test::LogCapture log;
    auto controller = makeController();
    ASSERT_EQ(controller->lastCheckedAt(), earlier);

    controller->checkForUpdates();
    checker.finishFailed(QStringLiteral("The update server did not answer in time."));
    EXPECT_EQ(controller->status(), Status::failed(QStringLiteral("The update server did not answer in time.")));
    // A failed check does not count as completed: both the value in memory and the stored one keep
    // the earlier date, while status and log report the failure.
    EXPECT_EQ(controller->lastCheckedAt(), earlier);
    EXPECT_EQ(settings()->value(UpdaterController::kLastCheckedAtKey).toDateTime(), earlier);
    EXPECT_EQ(controller->menuTitle(), QStringLiteral("Check for Updates"));
    EXPECT_EQ(log.lines(), QStringList{QStringLiteral("Updater failed: The update server did not answer in time.")});
}

TEST_F(UpdaterControllerTest, AbortWithTheNoUpdateCodeChangesNothing) {
    vontel::test::LogCapture log;
    auto controller = makeController();
    controller->checkForUpdates();
    int changes = 0;
    // Connected after checkForUpdates(), so the signals of starting the check are not counted and
    // the expected number is 0.
    QObject::connect(controller.get(), &UpdaterController::changed, [&] { ++changes; });

    // Domain and code together mark this outcome as no failure. The controller drops it entirely,
    // so the status stays at checking, the value it had before the call.
    checker.finishFailed(QStringLiteral("no update"), QLatin1String(UpdateChecker::kErrorDomain),
                         UpdateChecker::kNoUpdateError);
    EXPECT_EQ(controller->status(), Status::checking());
    EXPECT_EQ(controller->lastCheckedAt(), std::nullopt);
    EXPECT_FALSE(settings()->contains(UpdaterController::kLastCheckedAtKey));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(log.lines().isEmpty());

    // The same code from another domain is a failure like any other.
    checker.finishFailed(QStringLiteral("refused"), QStringLiteral("SomewhereElse"), UpdateChecker::kNoUpdateError);
    EXPECT_EQ(controller->status(), Status::failed(QStringLiteral("refused")));
}

TEST_F(UpdaterControllerTest, StoredValueThatIsNoDateCountsAsAbsent) {
    // A string that does not convert to a date. It must not turn into an invalid date in the
    // status line, which therefore reads as if nothing were stored.
    settings()->setValue(UpdaterController::kLastCheckedAtKey, QStringLiteral("yesterday"));
    auto controller = makeController();
    EXPECT_EQ(controller->lastCheckedAt(), std::nullopt);
    EXPECT_EQ(controller->statusMessage(), QStringLiteral("Vontel checks for updates automatically in the background."));
}

TEST_F(UpdaterControllerTest, MenuTitleAndStatusMessageFollowTheStatus) {
    struct Case {
        const char* name;
        // Brings a newly made controller into the state of the case through the same calls the
        // other tests use, not by setting a status directly.
        std::function<void(UpdaterController&, vontel::test::FakeUpdateChecker&)> reach;
        QString menuTitle;
        QString statusMessage;
    };
    const std::vector<Case> cases{
        {"idle", [](auto&, auto&) {}, QStringLiteral("Check for Updates"),
         QStringLiteral("Vontel checks for updates automatically in the background.")},
        {"checking", [](auto& c, auto&) { c.checkForUpdates(); }, QStringLiteral("Checking for Updates…"),
         QStringLiteral("Checking for updates…")},
        {"upToDate",
         [](auto& c, auto& f) {
             c.checkForUpdates();
             f.finishNotFound();
         },
         QStringLiteral("Check for Updates"), QStringLiteral("Vontel is up to date.")},
        {"updateAvailable",
         [](auto& c, auto& f) {
             c.checkForUpdates();
             // No build is passed here, so the texts show the bare version without parentheses.
             f.finishFound(QStringLiteral("2.0.1"));
         },
         QStringLiteral("Update to Version 2.0.1…"), QStringLiteral("Version 2.0.1 is available.")},
        {"failed",
         [](auto& c, auto& f) {
             c.checkForUpdates();
             f.finishFailed(QStringLiteral("No route."));
         },
         QStringLiteral("Check for Updates"), QStringLiteral("The update check failed: No route.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vontel::test::LogCapture log;
        // Removes the date that the upToDate and updateAvailable cases store, so each controller
        // starts without one.
        settings()->remove(QString());
        auto controller = makeController();
        c.reach(*controller, checker);
        EXPECT_EQ(controller->menuTitle(), c.menuTitle);
        EXPECT_EQ(controller->statusMessage(), c.statusMessage);
    }
}

TEST_F(UpdaterControllerTest, IdleStatusMessageShowsTheStoredDate) {
    // Built without a time spec and therefore in local time, unlike kNow. The message shows local
    // time, so 9:41 is expected in whatever zone the test runs.
    const QDateTime stored(QDate(2026, 3, 14), QTime(9, 41));
    settings()->setValue(UpdaterController::kLastCheckedAtKey, stored);
    auto controller = makeController();
    const QString message = controller->statusMessage();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Last checked: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("Mar 14, 2026"))) << message.toStdString();
    // Date and time are looked for separately, because what the locale puts between and after them
    // is not part of the test.
    EXPECT_TRUE(message.contains(QStringLiteral("9:41"))) << message.toStdString();
}

// The cases fix an order of precedence: a missing feed wins over everything, then a stored date,
// then the flag being off, and the background text is left for when none of these applies. With
// the flag off and a date stored, for instance, the line shows the date.
TEST_F(UpdaterControllerTest, TheIdleLineClaimsBackgroundChecksOnlyWhereTheyRun) {
    struct Case {
        const char* name;
        bool feed;
        bool automatic;
        bool stored;
        const char* key;
    };
    const Case cases[] = {
        {"checks run", true, true, false, "updater.status.background"},
        {"automatic checks off", true, false, false, "updater.status.automaticOff"},
        {"no feed", false, true, false, "updater.status.noFeed"},
        {"no feed, automatic checks off", false, false, false, "updater.status.noFeed"},
        {"no feed, a date from an earlier build", false, true, true, "updater.status.noFeed"},
        {"automatic checks off, a date", true, false, true, "updater.status.lastChecked"},
    };
    for (const char* language : {"en", "zh-Hans", "zh-Hant"}) {
        vontel::Localization::setPreferredLanguagesForTesting(QStringList{QString::fromLatin1(language)});
        const QString background = vontel::L(QStringLiteral("updater.status.background"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(language) + ": " + c.name);
            settings()->remove(QString());
            settings()->setValue(UpdaterController::kAutomaticallyCheckKey, c.automatic);
            if (c.stored)
                settings()->setValue(UpdaterController::kLastCheckedAtKey, kNow);
            checker.feed = c.feed;
            auto controller = makeController();
            const QString message = controller->statusMessage();
            const QString key = QString::fromLatin1(c.key);
            // The last-checked text takes a date as its argument, so only its first four
            // characters are compared, "Last" in English. The other texts have no argument and
            // must match whole.
            EXPECT_TRUE(key == QLatin1String("updater.status.lastChecked")
                            ? message.startsWith(vontel::L(key, QString()).left(4))
                            : message == vontel::L(key))
                << message.toStdString();
            EXPECT_NE(message, key) << "the string table has no text for it";
            // Guards against a translation that repeats the background text under another key and
            // so promises checks that do not run.
            if (key != QLatin1String("updater.status.background")) {
                EXPECT_NE(message, background);
            }
        }
    }
}

TEST_F(UpdaterControllerTest, WithoutAFeedProbesGiveUpQuietlyAndTheUserIsTold) {
    vontel::test::LogCapture log;
    vontel::menubar::FeedUpdateChecker::Options options;
    options.currentVersion = QStringLiteral("1.0");
    // Its options carry no feed URL. Declared before the controller that borrows it, it is also
    // destroyed after it.
    vontel::menubar::FeedUpdateChecker feedless(options);
    UpdaterController::Services services;
    services.checker = &feedless;
    services.openSettings = [this] { return settings(); };
    services.schedule = clock.scheduler();
    UpdaterController controller(std::move(services));

    controller.start();
    clock.advance(1500ms);
    for (int second = 0; second < 5; ++second)
        clock.advance(1s);
    // With the steps above, this passes the first probe, its retries and the probe due at 4 h;
    // none of them may change the status or write to the log.
    clock.advance(4h);
    EXPECT_EQ(controller.status(), Status::idle());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_EQ(controller.statusMessage(),
              QStringLiteral("This build has no update feed, so Vontel does not look for updates."));

    QSignalSpy statuses(&controller, &UpdaterController::statusChanged);
    controller.checkForUpdates();
    // The change to checking is published inside checkForUpdates(), before this wait begins, so
    // the signal that ends the wait is the outcome.
    ASSERT_TRUE(statuses.wait());
    EXPECT_EQ(controller.status(), Status::failed(QStringLiteral("This build has no update feed configured.")));
    EXPECT_EQ(controller.lastCheckedAt(), std::nullopt);
}

TEST_F(UpdaterControllerTest, ChecksAgainstAFeedNeverStayChecking) {
    vontel::test::LoopbackHttpServer server;
    vontel::test::ScriptedResponse silent;
    // Keeps the connection open, so the check is ended by its timeout and not by a closed
    // connection.
    silent.closeAfterSending = false;
    server.enqueue(silent);
    server.enqueue(vontel::test::ScriptedResponse::make(
        200, R"({"version": "1.1", "page": "https://vontel.example/releases/1.1"})"));
    vontel::platform::FakeUrlOpener opener;
    vontel::menubar::FeedUpdateChecker::Options options;
    options.feedUrl = server.baseUrl().resolved(QUrl(QStringLiteral("/feed.json")));
    options.currentVersion = QStringLiteral("1.0");
    // Real time, unlike the delays on the manual clock. It is short because the first check has to
    // use it up, yet the second answer must arrive within it.
    options.timeout = 200ms;
    options.opener = &opener;
    vontel::menubar::FeedUpdateChecker feed(options);
    UpdaterController::Services services;
    services.checker = &feed;
    services.openSettings = [this] { return settings(); };
    services.schedule = clock.scheduler();
    services.now = [] { return kNow; };
    UpdaterController controller(std::move(services));
    vontel::test::LogCapture log;

    QSignalSpy statuses(&controller, &UpdaterController::statusChanged);
    controller.start();
    // The manual clock only triggers the probe; the request then runs in real time, which is why
    // the outcome is awaited below with a limit of 20 s.
    clock.advance(1500ms);
    EXPECT_EQ(controller.status(), Status::checking());
    ASSERT_TRUE(statuses.wait(20000));
    EXPECT_EQ(controller.status(), Status::failed(QStringLiteral("The update server did not answer in time.")));
    EXPECT_TRUE(opener.opened.isEmpty());

    controller.checkForUpdates();
    ASSERT_TRUE(statuses.wait(20000));
    EXPECT_EQ(controller.status(), Status::updateAvailable(QStringLiteral("1.1")));
    EXPECT_EQ(controller.menuTitle(), QStringLiteral("Update to Version 1.1…"));
    // The page from the feed is opened once, by the check the user asked for; the probe that
    // failed before it opened nothing.
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl(QStringLiteral("https://vontel.example/releases/1.1"))});
    EXPECT_EQ(controller.lastCheckedAt(), kNow);
}

} // namespace
