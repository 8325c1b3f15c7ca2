#pragma once

#include "ChildProcess.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <functional>

namespace vontel::test {

// Orca, the desktop's screen reader, on the session's accessibility bus with a preferences folder
// of its own; what it says is read from its debug log, where every utterance is a line
// "SPEECH OUTPUT: '…'" (no audio device is needed). Orca refuses to start beside another Orca of
// the same user, and --replace would end that one: a start waits its turn instead.
class OrcaScreenReader {
public:
    OrcaScreenReader();
    ~OrcaScreenReader();

    // Starts Orca and waits until it listens to the bus. One Orca runs per user: the tests of the
    // other desktop sessions that hold one are waited for, within the test's own time limit.
    // VONTEL_TEST_KEEP_ORCA_LOG keeps its folder, with the whole log, for a look after the test.
    bool start(std::chrono::milliseconds limit = std::chrono::seconds(200));
    void stop();

    // Everything said so far, in order.
    QStringList utterances() const;
    // How many utterances there are now: a mark to look after.
    qsizetype mark() const { return utterances().size(); }
    // Waits until an utterance after `from` contains `words`; gives it, or an empty text. Orca on a
    // loaded machine falls seconds behind.
    QString waitToSay(const QString& words, qsizetype from = 0,
                      std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    bool said(const QString& words, qsizetype from = 0) const;
    // The log's lines that contain `words` (case ignored): "zombie", "bad content".
    QStringList logLinesWith(const QString& words) const;
    // The log's lines of elements Orca gave up as gone, of the application named so or of none that
    // the log names.
    QStringList zombiesOf(const QString& application) const;
    // What was said after `from`, for a failure message.
    std::string spokenSince(qsizetype from) const;

private:
    QString logText() const;

    QTemporaryDir m_preferences;
    ChildProcess m_process;
};

} // namespace vontel::test
