#pragma once

#include "capture/AccessibilityReading.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <variant>

namespace vontel {

// What the program asks the accessibility reader, one question at a time.
struct ReadQuestion {
    // The capture the read belongs to: the first read of another starts a reading of its own.
    quint64 capture = 0;
    AccessibilityReading::Kind what = AccessibilityReading::Kind::focus;
    // The focused element is looked for afresh.
    bool refresh = false;
    AccessibilityReading::Desktop desktop;
    std::optional<platform::DeviceRect> windowGeometry;
    std::optional<QString> capturedText;
    friend bool operator==(const ReadQuestion&, const ReadQuestion&) = default;
};
struct TrustQuestion {
    friend bool operator==(const TrustQuestion&, const TrustQuestion&) = default;
};
struct EnableQuestion {
    friend bool operator==(const EnableQuestion&, const EnableQuestion&) = default;
};
using AccessibilityQuestion = std::variant<ReadQuestion, TrustQuestion, EnableQuestion>;

// How questions and answers are written between the two processes. Each side checks all it reads: what
// does not read whole, with nothing after it, is nothing.
namespace accessibilitywire {

QByteArray question(const AccessibilityQuestion& question);
std::optional<AccessibilityQuestion> readQuestion(const QByteArray& message);
// The answer to a read.
QByteArray snapshot(const AccessibilityReading::Snapshot& snapshot);
std::optional<AccessibilityReading::Snapshot> readSnapshot(const QByteArray& message);
// The answer to the trust question and to the switch.
QByteArray yesNo(bool answer);
std::optional<bool> readYesNo(const QByteArray& message);

} // namespace accessibilitywire

// The reader's side: answers each question through the accessibility interface, keeping a capture's
// reading from one of its reads to the next. A question that does not read gets an empty answer.
class AccessibilityAnswerer {
public:
    explicit AccessibilityAnswerer(platform::Accessibility& accessibility);
    ~AccessibilityAnswerer();
    AccessibilityAnswerer(const AccessibilityAnswerer&) = delete;
    AccessibilityAnswerer& operator=(const AccessibilityAnswerer&) = delete;

    QByteArray answer(const QByteArray& question);

private:
    platform::Accessibility& m_accessibility;
    quint64 m_capture = 0;
    std::unique_ptr<AccessibilityReading> m_reading;
};

} // namespace vontel
