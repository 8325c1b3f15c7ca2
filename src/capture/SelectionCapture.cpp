/*
 * Runs captures and pastes as jobs, one at a time in m_job, and works out where the panel should
 * appear. A finished capture leaves its flags and its text's origin in members before it delivers,
 * and the anchor computation and a later paste start from those. What is asked for or has to be
 * told while a job runs is parked, one capture in m_waitingCapture and the ends of pastes in
 * m_waiting, and taken up from the event loop once m_job is free. A parked capture goes before
 * parked ends, so those are told after it.
 */
#include "SelectionCapture.h"

#include "core/VontelLog.h"

#include <QTimer>

namespace vontel {

using platform::BottomLeftRect;

namespace {

// A line-high strip around the pointer's height.
constexpr double kPointerLineHalfHeight = 12;
// Twice kPointerLineHalfHeight, which keeps the pointer in the middle of the strip: change both
// together.
constexpr double kPointerLineHeight = 24;
constexpr double kPointerHalfWidth = 1;
constexpr double kPointerWidth = 2;

} // namespace

// The references are kept and not owned: what they refer to must outlive this object.
SelectionCapture::SelectionCapture(AccessibilityReaderClient& accessibility, platform::Clipboard& clipboard,
                                   platform::PrimarySelection& primarySelection, platform::KeyInjector& keys,
                                   platform::WindowManager& windows, const platform::ScreenInfo& screens,
                                   QString procRoot)
    : m_accessibility(accessibility), m_clipboard(clipboard), m_primarySelection(primarySelection), m_keys(keys),
      m_windows(windows), m_screens(screens), m_terminals(windows, std::move(procRoot)) {}

// A job still running goes with its parent, untold: nothing of it outlives the capture.
SelectionCapture::~SelectionCapture() = default;

// Built anew for each job, so a wait changed through a setter reaches the next job.
CaptureEnvironment SelectionCapture::environment() {
    return {m_accessibility, m_clipboard, m_primarySelection, m_keys, m_windows, m_terminals, m_copyWait,
            m_nothingSelectedWait};
}

template <typename Job>
void SelectionCapture::run(Job* job, std::function<void(Job&)> finished) {
    // Set, like the connection below, before start(), so that a job finishing inside start() is
    // still heard and frees its own slot.
    m_job = job;
    job->setParent(this);
    connect(job, &DesktopJob::finished, this, [this, job, finished = std::move(finished)] {
        if (m_job == job)
            m_job = nullptr;
        // Deferred, since this runs within the job's own signal and finished still reads the job.
        job->deleteLater();
        finished(*job);
        // Where finished has started another job, that job's end schedules this instead.
        if (!m_job && (!m_waiting.empty() || m_waitingCapture))
            QTimer::singleShot(0, this, [this] { takeWaiting(); });
    });
    job->start();
}

void SelectionCapture::takeWaiting() {
    // Checked again, as a job may have started since the timer was set.
    if (!m_job && m_waitingCapture) {
        const std::function<void()> capture = std::move(m_waitingCapture);
        m_waitingCapture = nullptr;
        m_waitingCaptureDone = nullptr;
        capture();
    }
    // An end told here may start a job: with two parked, the second then stays until that job has
    // finished. Each is erased before its call, which may add to m_waiting.
    while (!m_job && !m_waiting.empty()) {
        std::function<void()> next = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        next();
    }
}

void SelectionCapture::captureSelectedText(const QString& modeName, TextDelivery done,
                                           std::optional<platform::ServerTime> pressedAt) {
    // The last press is the one the user means: what runs now ends here.
    if (m_job) {
        VontelLog::log(QStringLiteral("handleSelectionHotkey(") + modeName +
                       QStringLiteral(") ends the capture or paste still running"));
        // Set before end(), because the paste may finish inside kill() and its handler compares
        // itself with this.
        m_endedForCapture = m_job;
        end(true);
    }
    dropWaitingCapture(true);
    // Still set only where the job has to wind down first; otherwise its finish has cleared it.
    if (m_job) {
        VontelLog::log(QStringLiteral("Capture waits for the paste it ended to put the clipboard back"));
        // Kept beside the closure's own copy, so that a later press dropping this capture can
        // still tell it nullopt.
        m_waitingCaptureDone = done;
        m_waitingCapture = [this, modeName, done = std::move(done), pressedAt] {
            startCapture(modeName, done, pressedAt);
        };
        return;
    }
    startCapture(modeName, std::move(done), pressedAt);
}

void SelectionCapture::dropWaitingCapture(bool told) {
    if (!m_waitingCapture)
        return;
    // Taken out and cleared before the call, as done may ask for a new capture.
    const TextDelivery done = std::move(m_waitingCaptureDone);
    m_waitingCapture = nullptr;
    m_waitingCaptureDone = nullptr;
    if (told && done)
        done(std::nullopt);
}

void SelectionCapture::startCapture(const QString& modeName, TextDelivery done,
                                    std::optional<platform::ServerTime> pressedAt) {
    m_withoutAccessibility = false;
    m_passwordField = false;
    m_notSelectedNow = false;
    run<CaptureJob>(new CaptureJob(environment(), modeName, pressedAt), [this, done = std::move(done)](CaptureJob& job) {
        m_withoutAccessibility = job.withoutAccessibility();
        m_passwordField = job.foundAPasswordField();
        m_notSelectedNow = job.foundNothingSelectedNow();
        // Nothing captured leaves the panel, and with it the target of its paste, as it was.
        if (job.captured())
            m_captured = job.captured();
        // A capture abandoned with the panel's content delivers nothing.
        if (done && (!job.wasKilled() || m_tellKilled))
            done(job.text());
    });
}

void SelectionCapture::simulatePaste(PasteDelivery done, std::optional<QString> result,
                                     std::optional<std::uint64_t> keysBefore) {
    // tellPaste calls done unchecked, and calling an empty std::function throws.
    if (!done)
        done = [](PasteOutcome) {};
    // Also true with no job running while parked ends are still untold.
    if (isRunning()) {
        // Told once the capture has ended, which may leave a newly copied selection on the clipboard.
        VontelLog::log(QStringLiteral("Paste skipped: a capture or another paste is still running"));
        m_waiting.push_back([done] { tellPaste(done, PasteOutcome::interrupted); });
        return;
    }
    m_withoutAccessibility = false;
    auto* job = new PasteJob(environment(), m_captured, std::move(result), keysBefore);
    run<PasteJob>(job, [this, done = std::move(done)](PasteJob& job) {
        m_accessibility.endCapture();
        // The capture that ended it may copy over the clipboard: what it holds is told after that.
        if (job.wasKilled() && m_endedForCapture == &job) {
            // The outcome is copied now, because the job is deleted before this entry runs.
            m_waiting.push_back([done, outcome = job.outcome()] { tellPaste(done, outcome); });
            return;
        }
        tellPaste(done, job.outcome());
    });
}

void SelectionCapture::tellPaste(const PasteDelivery& done, PasteOutcome outcome) {
    VontelLog::log(QStringLiteral("Paste outcome: ") + describe(outcome));
    done(outcome);
}

void SelectionCapture::forgetCapture() {
    m_captured.reset();
    dropWaitingCapture(false);
    // The cast gives null for a paste, which goes on with the copy of m_captured it was given.
    if (qobject_cast<CaptureJob*>(m_job.data()))
        end(false);
}

void SelectionCapture::cancel() {
    dropWaitingCapture(false);
    end(false);
}

void SelectionCapture::end(bool tellCapture) {
    if (!m_job)
        return;
    // startCapture's finish handler reads this, so it holds tellCapture for the length of kill()
    // alone. m_job may be null once kill() returns.
    m_tellKilled = tellCapture;
    m_job->kill();
    m_tellKilled = true;
    m_accessibility.endCapture();
}

BottomLeftRect SelectionCapture::selectionAnchorRect() {
    const BottomLeftRect anchor = anchorRect();
    // Kept out of anchorRect so that each of its returns passes here.
    m_accessibility.endCapture();
    return anchor;
}

BottomLeftRect SelectionCapture::anchorRect() {
    const platform::BottomLeftPoint pointer = m_screens.mouseLocation();

    if (!m_withoutAccessibility && m_accessibility.isTrusted()) {
        if (const auto bounds = m_accessibility.getSelectionBounds()) {
            VontelLog::log(QStringLiteral("Anchor: selection bounds ") + platform::describe(*bounds));
            return *bounds;
        }
        // A copy that brought text the element shows no selection for: the caret sits at one end of it.
        if (const auto caret = m_accessibility.getCaretBounds()) {
            VontelLog::log(QStringLiteral("Anchor: caret ") + platform::describe(*caret));
            return *caret;
        }
        // The answer decides the log line alone; the search goes on with the frame either way.
        if (m_accessibility.wakeChromiumAccessibilityIfNeeded())
            VontelLog::log(QStringLiteral("Anchor: no geometry, nudged Chromium accessibility"));
        if (const auto frame = m_accessibility.getFocusedElementFrame()) {
            if (frame->contains(pointer)) {
                VontelLog::log(QStringLiteral("Anchor: pointer line inside focused element ") + platform::describe(*frame));
                // As wide as the element, at the pointer's height: a frame with x 100 and width
                // 800 and a pointer at y 500 give {100, 488, 800, 24}.
                return {frame->x, pointer.y - kPointerLineHalfHeight, frame->width, kPointerLineHeight};
            }
            VontelLog::log(QStringLiteral("Anchor: focused element ") + platform::describe(*frame));
            return *frame;
        }
    }

    VontelLog::log(QStringLiteral("Anchor: pointer ") + platform::describe(pointer));
    // A pointer at (300, 500) gives {299, 488, 2, 24}.
    return {pointer.x - kPointerHalfWidth, pointer.y - kPointerLineHalfHeight, kPointerWidth, kPointerLineHeight};
}

} // namespace vontel
