/*
 * Puts the program's accessibility questions to an answerer, in another process or in this one,
 * and keeps the last answer for the plain getters. A capture fixes the desktop as it is at its
 * start; each read sends that desktop along with what has changed since, and its answer becomes
 * the snapshot the getters look into. Answers come later through a callback, so the getters speak
 * of a read only once its ready function is called. A shared counter tells a late callback whether
 * the client still lives and whether its capture is still the current one.
 */
#include "AccessibilityReaderClient.h"

#include "capture/AccessibilityQuestions.h"
#include "core/VontelLog.h"
#include "platform/reader/AccessibilityReaderProcess.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRandomGenerator>

namespace vontel {

using platform::BottomLeftRect;
using platform::DeviceRect;
using namespace std::chrono_literals;

namespace {

// Past these a reader is hung, not slow: a read asks the trust (two bus calls of half a second at
// most), searches for the focus for 1.5 s and reads the element found for 1.5 s, each limit overrun by
// at most one call of half a second; the switch and the trust are one or two bus calls.
constexpr std::chrono::milliseconds kReadBound = 6s;
constexpr std::chrono::milliseconds kTrustBound = 2s;
constexpr std::chrono::milliseconds kSwitchBound = 2s;

} // namespace

// The reader is held by reference in the ask function, so it must outlive this client.
AccessibilityReaderClient::AccessibilityReaderClient(platform::AccessibilityReaderProcess& reader,
                                                     platform::WindowManager& windows,
                                                     const platform::ScreenInfo& screens, QString procRoot)
    : AccessibilityReaderClient(
          [&reader](QByteArray question, std::chrono::milliseconds bound,
                    std::function<void(std::optional<QByteArray>)> answered) {
              reader.ask(std::move(question), bound, std::move(answered));
          },
          windows, screens, std::move(procRoot)) {}

// Answers within this process, through the same encoded messages. The posted work shares the
// answerer, which therefore lives on if the client goes first; the accessibility object is only
// referred to and must outlast that work. The time bound is not used on this path.
AccessibilityReaderClient::AccessibilityReaderClient(platform::Accessibility& accessibility,
                                                     platform::WindowManager& windows,
                                                     const platform::ScreenInfo& screens, QString procRoot)
    : AccessibilityReaderClient(
          [&accessibility, answerer = std::make_shared<AccessibilityAnswerer>(accessibility)](
              QByteArray question, std::chrono::milliseconds, std::function<void(std::optional<QByteArray>)> answered) {
              accessibility.post([answerer, question = std::move(question), answered = std::move(answered)] {
                  QByteArray answer = answerer->answer(question);
                  // As the reader's answer comes: on the main thread, once the asking has returned.
                  QMetaObject::invokeMethod(
                      QCoreApplication::instance(),
                      [answered = std::move(answered), answer = std::move(answer)] { answered(answer); },
                      Qt::QueuedConnection);
              });
          },
          windows, screens, std::move(procRoot)) {}

// Captures are numbered from a random start, so that two clients asking the same answerer are
// unlikely to use the same number and share a reading. With a start of 1000, generation 3 is
// capture 1003; the unsigned sum may wrap without harm.
AccessibilityReaderClient::AccessibilityReaderClient(Ask ask, platform::WindowManager& windows,
                                                     const platform::ScreenInfo& screens, QString procRoot)
    : m_ask(std::move(ask)), m_windows(windows), m_screens(screens), m_procRoot(std::move(procRoot)),
      m_captures(QRandomGenerator::global()->generate64()), m_alive(std::make_shared<quint64>(0)) {}

AccessibilityReaderClient::~AccessibilityReaderClient() = default;

AccessibilityReaderClient::Desktop AccessibilityReaderClient::desktop() const {
    Desktop desktop;
    desktop.window = m_windows.activeWindow();
    // Without an active window the process and the geometry stay unset, and the capture goes on
    // with the screens alone.
    if (desktop.window) {
        desktop.processId = m_windows.processId(*desktop.window);
        desktop.windowGeometry = m_windows.geometry(*desktop.window);
    }
    desktop.screens = m_screens.screens();
    desktop.procRoot = m_procRoot;
    return desktop;
}

void AccessibilityReaderClient::beginCapture() {
    endCapture();
    m_capture = desktop();
}

// Counting up makes the answers still under way stale: they are dropped when they come. m_trusted
// is kept, as it does not belong to a capture.
void AccessibilityReaderClient::endCapture() {
    m_capture.reset();
    m_capturedText.reset();
    m_snapshot.reset();
    m_refresh = false;
    ++*m_alive;
}

// Only notes the wish; the next read carries it. Without a capture there is nothing to refresh, as
// the read that starts one gets a new reading anyway.
void AccessibilityReaderClient::refreshFocusedElement() {
    if (m_capture)
        m_refresh = true;
}

void AccessibilityReaderClient::read(Reading what, QObject* context, std::function<void()> ready) {
    // Must come before the generation is taken: beginning a capture counts it up, and a number
    // taken earlier would make this read's own answer stale.
    if (!m_capture)
        beginCapture();
    const quint64 generation = *m_alive;
    ReadQuestion question;
    question.capture = m_captures + generation;
    question.what = what;
    // Taken and cleared in one step, so one request refreshes one read and later reads keep the
    // element found.
    question.refresh = std::exchange(m_refresh, false);
    question.desktop = *m_capture;
    // Asked anew for each read, since the window may have moved; the geometry inside the desktop
    // stays that of the capture's start.
    question.windowGeometry = m_capture->window ? m_windows.geometry(*m_capture->window) : std::nullopt;
    question.capturedText = m_capturedText;
    QPointer<QObject> receiver(context);
    // Weak, so that a waiting callback does not keep the counter alive: once the client is
    // destroyed the lock fails.
    std::weak_ptr<quint64> alive = m_alive;
    m_ask(accessibilitywire::question(question), kReadBound,
          [this, what, generation, receiver, alive, ready = std::move(ready)](std::optional<QByteArray> answer) {
              // The service, its capture or the receiver may have gone meanwhile.
              const auto current = alive.lock();
              // Has to stand before any use of this. A read asked in generation 4 and answered
              // after endCapture has made it 5 ends here, and its ready function is not called.
              if (!current || *current != generation || !receiver)
                  return;
              std::optional<Snapshot> found = answer ? accessibilitywire::readSnapshot(*answer) : std::nullopt;
              if (found) {
                  m_trusted = found->trusted;
              } else {
                  VontelLog::log(QStringLiteral("Accessibility reader gave no answer: nothing read"));
                  // A missing or unreadable answer still gives a snapshot, of the kind asked for
                  // and otherwise at its defaults. The caller is told as usual and does not wait
                  // forever, and m_trusted keeps its last value.
                  found.emplace();
                  found->what = what;
              }
              // Stored before ready is called, which may use the getters at once. Nothing follows
              // that call, so it may also end the capture.
              m_snapshot = std::move(found);
              ready();
          });
}

// While a snapshot is held its own trust counts, even when readTrust has since been answered
// differently.
bool AccessibilityReaderClient::isTrusted() const { return m_snapshot ? m_snapshot->trusted : m_trusted; }

// The generation is not compared here: trust is no part of a capture, so the answer still counts
// after one has ended. Only a client or receiver that is gone stops it, and no answer counts as no
// trust.
void AccessibilityReaderClient::readTrust(QObject* context, std::function<void(bool)> ready) {
    QPointer<QObject> receiver(context);
    std::weak_ptr<quint64> alive = m_alive;
    m_ask(accessibilitywire::question(TrustQuestion{}), kTrustBound,
          [this, receiver, alive, ready = std::move(ready)](std::optional<QByteArray> answer) {
              if (!alive.lock() || !receiver)
                  return;
              const bool trusted = answer && accessibilitywire::readYesNo(*answer).value_or(false);
              m_trusted = trusted;
              ready(trusted);
          });
}

// The answer is dropped and m_trusted stays as it was, so the effect shows only with a later trust
// answer or read.
void AccessibilityReaderClient::requestTrust() {
    // A trust read asked after this request is answered after it: the reader takes one at a time.
    m_ask(accessibilitywire::question(EnableQuestion{}), kSwitchBound, [](std::optional<QByteArray>) {});
}

// The text goes with the next read and each one after it until the capture ends. Without a capture
// it is dropped, so beginCapture has to come first.
void AccessibilityReaderClient::setCapturedText(const QString& text) {
    // The reader compares only the ends: a whole book would not go in one message.
    if (m_capture)
        m_capturedText = AccessibilityReading::capturedEnds(text);
}

std::optional<QString> AccessibilityReaderClient::getSelectedText() const { return found(&Snapshot::selectedText); }

bool AccessibilityReaderClient::hasFocusedElement() const { return found(&Snapshot::element); }

std::optional<BottomLeftRect> AccessibilityReaderClient::getSelectionBounds() const {
    return found(&Snapshot::selectionBounds);
}

std::optional<BottomLeftRect> AccessibilityReaderClient::getCaretBounds() const { return found(&Snapshot::caretBounds); }

std::optional<BottomLeftRect> AccessibilityReaderClient::getFocusedElementFrame() const { return found(&Snapshot::frame); }

bool AccessibilityReaderClient::focusedElementIsTerminal() const { return found(&Snapshot::terminal); }
std::optional<QString> AccessibilityReaderClient::terminalText() const { return found(&Snapshot::terminalText); }

bool AccessibilityReaderClient::focusedElementIsEditableText() const { return found(&Snapshot::editableText); }
bool AccessibilityReaderClient::focusedElementIsPassword() const { return found(&Snapshot::password); }

std::optional<platform::WindowText> AccessibilityReaderClient::windowText() const { return found(&Snapshot::windowText); }

bool AccessibilityReaderClient::focusedElementIsTabOrMenu() const { return found(&Snapshot::tabOrMenu); }

bool AccessibilityReaderClient::focusedElementShowsOnlyItsCaret() const { return found(&Snapshot::caretOnly); }

// Looks at the process itself under m_procRoot and not at the snapshot, so it needs neither a
// capture nor a read.
bool AccessibilityReaderClient::isChromiumBased(qint64 processId) const {
    return AccessibilityReading::isChromiumBased(m_procRoot, processId);
}

// Nothing is woken by this call: it gives what the last read reported in chromiumNudged.
bool AccessibilityReaderClient::wakeChromiumAccessibilityIfNeeded() const { return found(&Snapshot::chromiumNudged); }

} // namespace vontel
