/*
 * Simulates a clipboard whose foreign copies arrive late. Our own claims replace m_data at once,
 * while another application's copy waits in m_pending until synchronize() or a zero-delay timer
 * moves it over and counts it. Reads are answered from the event loop too, so a test has to let it
 * turn before their callbacks run.
 */
#include "FakeClipboard.h"

#include "platform/MimeDataCopy.h"

#include <QTimer>

#include <algorithm>

namespace vontel::platform {

std::optional<QString> FakeClipboard::text() const {
    if (!m_data || !m_data->hasText())
        return std::nullopt;
    return m_data->text();
}

void FakeClipboard::readText(QObject* context, std::function<void(ClipboardText)> done, std::optional<ServerTime> at) {
    ++reads;
    readTimes.push_back(at);
    QTimer::singleShot(0, context, [this, done = std::move(done)] {
        // As on X11, the read goes to the newest owner, whose claim the event loop may not have brought yet.
        if (m_pending) {
            // Read in place: the copy stays pending and is not yet counted as a foreign change.
            done({m_pending->hasText() ? std::optional(m_pending->text()) : std::nullopt, false});
            return;
        }
        const bool silent = ownerSilent && !m_ours;
        done({silent ? std::nullopt : text(), silent});
    });
}

void FakeClipboard::setText(const QString& text) {
    // A refused claim changes neither content, ownership nor claim count, and the caller is not
    // told. With 2 set, the third claim goes through.
    if (refusedClaims > 0) {
        --refusedClaims;
        return;
    }
    m_data = std::make_unique<QMimeData>();
    m_data->setText(text);
    m_ours = true;
    ++m_claims;
    keepTheCopy();
}

void FakeClipboard::clear() {
    ++clearCalls;
    // As Qt's on X11: only what we own can be taken away.
    if (!m_ours)
        return;
    m_data.reset();
    // Comes back as a foreign copy, so the clipboard stays empty until that copy is delivered.
    if (keeper)
        setTextFromOtherApplication(*keeper);
}

void FakeClipboard::readContent(QObject* context, std::function<void(ClipboardContent)> done,
                                std::optional<ServerTime> at) {
    readTimes.push_back(at);
    QTimer::singleShot(0, context, [this, done = std::move(done)] {
        const bool silent = ownerSilent && !m_ours;
        done({silent ? nullptr : copyMimeData(m_data.get()), silent && m_data != nullptr});
    });
}

void FakeClipboard::setContent(std::unique_ptr<QMimeData> content) {
    if (refusedClaims > 0) {
        --refusedClaims;
        return;
    }
    m_data = std::move(content);
    m_ours = true;
    ++m_claims;
    keepTheCopy();
}

bool FakeClipboard::takenOverAfterTheCopy() {
    // Compares with the first owner named since the mark: 7, 7 gives false and 7, 9 gives true.
    // With no owners the predicate never runs, so front() is not called on an empty list.
    return std::any_of(m_ownersSinceMark.begin(), m_ownersSinceMark.end(),
                       [this](quint64 owner) { return owner != m_ownersSinceMark.front(); });
}

std::optional<bool> FakeClipboard::takenOverBy(WindowId window) {
    return std::any_of(m_copiesSinceMark.begin(), m_copiesSinceMark.end(),
                       [window](const std::optional<quint64>& owner) { return !owner || *owner == window.value; });
}

void FakeClipboard::setTextFromOtherApplication(const QString& text, std::optional<quint64> owner) {
    // Noted at once, whereas m_copiesSinceMark grows only on delivery; the two takeover checks can
    // therefore differ while a copy is pending.
    if (owner)
        m_ownersSinceMark.push_back(*owner);
    m_pendingOwner = owner;
    m_pending = std::make_unique<QMimeData>();
    m_pending->setText(text);
    QTimer::singleShot(0, &m_deliveries, [this, pending = m_pending.get()] {
        // The copy may have been synchronised or replaced by a newer one before the timer fires;
        // then there is nothing left to deliver.
        if (m_pending.get() == pending)
            synchronize();
    });
}

void FakeClipboard::synchronize() {
    if (!m_pending)
        return;
    m_data = std::move(m_pending);
    m_copiesSinceMark.push_back(m_pendingOwner);
    m_ours = false;
    // The silent owner has lost the clipboard to this copy.
    ownerSilent = false;
    ++m_foreignChanges;
    // The manager's own copy must not set it off again, or the two would chase each other without
    // end.
    if (m_copiesSinceMark.back() != keepsEveryCopyAs)
        keepTheCopy();
}

void FakeClipboard::keepTheCopy() {
    if (!keepsEveryCopyAs)
        return;
    QTimer::singleShot(0, &m_deliveries, [this] {
        // Checked again on delivery, and the text taken is what the clipboard holds by then.
        if (keepsEveryCopyAs && m_data && m_data->hasText())
            setTextFromOtherApplication(m_data->text(), *keepsEveryCopyAs);
    });
}

} // namespace vontel::platform
