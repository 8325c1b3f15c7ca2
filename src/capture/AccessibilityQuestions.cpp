/*
 * Writes the questions and answers of the accessibility reader as byte messages and reads them
 * back, and answers questions on the reader's side. Each message is a version byte followed by its
 * fields in a fixed order, without names or tags, so a write function and its read function must
 * change together. The readers fill a value step by step and leave the final check of the stream
 * to one shared function. The answerer decodes a question, asks the accessibility interface or the
 * capture's kept reading, and encodes what comes back.
 */
#include "AccessibilityQuestions.h"

#include <QDataStream>
#include <QIODevice>

namespace vontel {

namespace {

// Bumped with every change to what is written, so that a reader of another build is no peer.
constexpr quint8 kWireVersion = 2;
// Set on both the writing and the reading stream, so that the encoding of strings and numbers does
// not follow the default of the Qt each side runs with.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

// These numbers travel in the message: renumbering one changes its meaning for the other side.
enum class QuestionType : quint8 { read = 1, trust = 2, enable = 3 };

template <typename Rect>
void writeRect(QDataStream& out, const Rect& rect) {
    out << rect.x << rect.y << rect.width << rect.height;
}

template <typename Rect>
void readRect(QDataStream& in, Rect& rect) {
    in >> rect.x >> rect.y >> rect.width >> rect.height;
}

// A flag goes first and the value follows only when there is one, so an absent value takes a
// single byte.
template <typename Value, typename Write>
void writeOptional(QDataStream& out, const std::optional<Value>& value, Write write) {
    out << value.has_value();
    if (value)
        write(*value);
}

template <typename Value, typename Read>
void readOptional(QDataStream& in, std::optional<Value>& value, Read read) {
    bool present = false;
    in >> present;
    value.reset();
    // A flag that could not be read counts as absent. A value cut short is still stored here; the
    // stream's status then makes readWhole refuse the whole message.
    if (present && in.status() == QDataStream::Ok) {
        Value read_{};
        read(read_);
        value = read_;
    }
}

void writeOptionalRect(QDataStream& out, const auto& rect) {
    writeOptional(out, rect, [&out](const auto& r) { writeRect(out, r); });
}

void readOptionalRect(QDataStream& in, auto& rect) {
    readOptional(in, rect, [&in](auto& r) { readRect(in, r); });
}

void writeOptionalText(QDataStream& out, const std::optional<QString>& text) {
    writeOptional(out, text, [&out](const QString& t) { out << t; });
}

void readOptionalText(QDataStream& in, std::optional<QString>& text) {
    readOptional(in, text, [&in](QString& t) { in >> t; });
}

// Only the kinds listed here pass, so a byte from the message never becomes an enum value that no
// code expects. A new kind must be added here, or its questions and snapshots are refused.
std::optional<AccessibilityReading::Kind> kindOf(quint8 value) {
    switch (value) {
    case quint8(AccessibilityReading::Kind::focus): return AccessibilityReading::Kind::focus;
    case quint8(AccessibilityReading::Kind::anchor): return AccessibilityReading::Kind::anchor;
    default: return std::nullopt;
    }
}

// Writes with the version first; the stream then reads the same way on the other side.
template <typename Write>
QByteArray written(Write write) {
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << kWireVersion;
    write(out);
    return message;
}

// What read found, when the message was of this version and read whole with nothing left over.
template <typename Value, typename Read>
std::optional<Value> readWhole(const QByteArray& message, Read read) {
    QDataStream in(message);
    in.setVersion(kStreamVersion);
    quint8 version = 0;
    in >> version;
    // Checked before the body is touched: the fields of another version could lie elsewhere and
    // still read as plausible values.
    if (in.status() != QDataStream::Ok || version != kWireVersion)
        return std::nullopt;
    std::optional<Value> value = read(in);
    // The read function may hand back a value after the stream has failed, so the status is asked
    // again here. The end is checked too: a yes-or-no answer with one byte too many is refused,
    // not cut to fit.
    if (!value || in.status() != QDataStream::Ok || !in.atEnd())
        return std::nullopt;
    return value;
}

void writeDesktop(QDataStream& out, const AccessibilityReading::Desktop& desktop) {
    writeOptional(out, desktop.window, [&out](const platform::WindowId& window) { out << window.value; });
    writeOptional(out, desktop.processId, [&out](qint64 pid) { out << pid; });
    writeOptionalRect(out, desktop.windowGeometry);
    // A fixed width, since the other side takes exactly a quint32 here; the container's own size
    // type would shift everything after it.
    out << quint32(desktop.screens.size());
    for (const platform::Screen& screen : desktop.screens) {
        writeRect(out, screen.frame);
        writeRect(out, screen.visibleFrame);
        out << screen.scale;
    }
    out << desktop.procRoot;
}

// More screens than any desktop has: a count past it is a broken message, not an allocation.
constexpr quint32 kMaxScreens = 64;

bool readDesktop(QDataStream& in, AccessibilityReading::Desktop& desktop) {
    readOptional(in, desktop.window, [&in](platform::WindowId& window) { in >> window.value; });
    readOptional(in, desktop.processId, [&in](qint64& pid) { in >> pid; });
    readOptionalRect(in, desktop.windowGeometry);
    quint32 screens = 0;
    in >> screens;
    // Comes before the resize, so that the count is known to be read and in range: 64 screens
    // pass, 65 end the read.
    if (in.status() != QDataStream::Ok || screens > kMaxScreens)
        return false;
    desktop.screens.resize(screens);
    for (platform::Screen& screen : desktop.screens) {
        readRect(in, screen.frame);
        readRect(in, screen.visibleFrame);
        in >> screen.scale;
    }
    in >> desktop.procRoot;
    return in.status() == QDataStream::Ok;
}

} // namespace

namespace accessibilitywire {

// The type byte follows the version and decides what comes next. Trust and enable carry nothing
// more, so those messages are two bytes long; a read goes on with its capture, kind, refresh flag,
// desktop and the two optional values.
QByteArray question(const AccessibilityQuestion& question) {
    return written([&question](QDataStream& out) {
        if (const auto* read = std::get_if<ReadQuestion>(&question)) {
            out << quint8(QuestionType::read) << read->capture << quint8(read->what) << read->refresh;
            writeDesktop(out, read->desktop);
            writeOptionalRect(out, read->windowGeometry);
            writeOptionalText(out, read->capturedText);
        } else if (std::holds_alternative<TrustQuestion>(question)) {
            out << quint8(QuestionType::trust);
        } else {
            out << quint8(QuestionType::enable);
        }
    });
}

std::optional<AccessibilityQuestion> readQuestion(const QByteArray& message) {
    return readWhole<AccessibilityQuestion>(message, [](QDataStream& in) -> std::optional<AccessibilityQuestion> {
        quint8 type = 0;
        in >> type;
        // Any byte can be cast to the type. One that matches no case, such as 9, or the 0 left by
        // a message that ended early, falls through to the empty result below.
        switch (QuestionType(type)) {
        case QuestionType::trust: return TrustQuestion{};
        case QuestionType::enable: return EnableQuestion{};
        case QuestionType::read: {
            ReadQuestion read;
            quint8 what = 0;
            in >> read.capture >> what >> read.refresh;
            const auto kind = kindOf(what);
            // The kind is checked first, so a question of an unknown kind is dropped before its
            // desktop is read.
            if (!kind || !readDesktop(in, read.desktop))
                return std::nullopt;
            read.what = *kind;
            readOptionalRect(in, read.windowGeometry);
            readOptionalText(in, read.capturedText);
            return read;
        }
        }
        return std::nullopt;
    });
}

// The kind leads, so that the reading side can refuse an unknown one before the rest. The order of
// the fields is the format: moving one here without moving it in readSnapshot gives wrong values
// where the types are alike, as the neighbouring flags are.
QByteArray snapshot(const AccessibilityReading::Snapshot& snapshot) {
    return written([&snapshot](QDataStream& out) {
        out << quint8(snapshot.what) << snapshot.trusted << snapshot.element;
        writeOptionalText(out, snapshot.selectedText);
        out << snapshot.tabOrMenu << snapshot.caretOnly << snapshot.terminal << snapshot.editableText
            << snapshot.password;
        writeOptional(out, snapshot.windowText, [&out](const platform::WindowText& window) {
            out << window.terminal << window.terminalFocused << window.editableTextFocused;
        });
        writeOptionalRect(out, snapshot.selectionBounds);
        writeOptionalRect(out, snapshot.caretBounds);
        out << snapshot.chromiumNudged;
        writeOptionalRect(out, snapshot.frame);
        writeOptionalText(out, snapshot.terminalText);
    });
}

std::optional<AccessibilityReading::Snapshot> readSnapshot(const QByteArray& message) {
    using Snapshot = AccessibilityReading::Snapshot;
    return readWhole<Snapshot>(message, [](QDataStream& in) -> std::optional<Snapshot> {
        Snapshot snapshot;
        quint8 what = 0;
        in >> what >> snapshot.trusted >> snapshot.element;
        const auto kind = kindOf(what);
        if (!kind)
            return std::nullopt;
        snapshot.what = *kind;
        readOptionalText(in, snapshot.selectedText);
        in >> snapshot.tabOrMenu >> snapshot.caretOnly >> snapshot.terminal >> snapshot.editableText >>
            snapshot.password;
        // The three flags are in the message only when there is a window text; reading them
        // regardless would eat the bytes of the bounds that follow.
        readOptional(in, snapshot.windowText, [&in](platform::WindowText& window) {
            in >> window.terminal >> window.terminalFocused >> window.editableTextFocused;
        });
        readOptionalRect(in, snapshot.selectionBounds);
        readOptionalRect(in, snapshot.caretBounds);
        in >> snapshot.chromiumNudged;
        readOptionalRect(in, snapshot.frame);
        readOptionalText(in, snapshot.terminalText);
        return snapshot;
    });
}

// Two bytes, the version and the answer, with nothing to say which question it belongs to: the
// asker has to know that.
QByteArray yesNo(bool answer) {
    return written([answer](QDataStream& out) { out << answer; });
}

std::optional<bool> readYesNo(const QByteArray& message) {
    return readWhole<bool>(message, [](QDataStream& in) -> std::optional<bool> {
        bool answer = false;
        in >> answer;
        return answer;
    });
}

} // namespace accessibilitywire

AccessibilityAnswerer::AccessibilityAnswerer(platform::Accessibility& accessibility) : m_accessibility(accessibility) {}

AccessibilityAnswerer::~AccessibilityAnswerer() = default;

// An empty result is no valid message either, as it lacks even the version byte, so the asking
// side's read functions turn it into no answer.
QByteArray AccessibilityAnswerer::answer(const QByteArray& message) {
    const std::optional<AccessibilityQuestion> question = accessibilitywire::readQuestion(message);
    if (!question)
        return {};
    if (std::holds_alternative<TrustQuestion>(*question))
        return accessibilitywire::yesNo(m_accessibility.isTrusted());
    if (std::holds_alternative<EnableQuestion>(*question))
        return accessibilitywire::yesNo(m_accessibility.enableToolkitAccessibility());
    const ReadQuestion& read = std::get<ReadQuestion>(*question);
    // The missing reading is tested as well as the number, since a first capture could carry the 0
    // that m_capture starts with. The desktop sent is used only when a reading is built; for later
    // reads of the same capture the first one holds. A new reading needs no refresh, so the flag
    // counts only for a kept one.
    if (!m_reading || read.capture != m_capture) {
        m_reading = std::make_unique<AccessibilityReading>(m_accessibility, read.desktop);
        m_capture = read.capture;
    } else if (read.refresh) {
        m_reading->refresh();
    }
    // Both are set on every read, ahead of the snapshot, because they can change within a capture;
    // an absent value replaces an earlier one.
    m_reading->setWindowGeometry(read.windowGeometry);
    m_reading->setCapturedText(read.capturedText);
    return accessibilitywire::snapshot(m_reading->snapshot(read.what));
}

} // namespace vontel
