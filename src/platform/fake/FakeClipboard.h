#pragma once

#include "platform/Clipboard.h"

#include <QObject>

#include <vector>

namespace vontel::platform {

// An in-memory clipboard holding whole QMimeData, as the desktop's does; like Qt's on X11, it cannot
// be emptied of another application's copy.
class FakeClipboard : public Clipboard {
public:
    std::optional<QString> text() const override;
    void readText(QObject* context, std::function<void(ClipboardText)> done, std::optional<ServerTime> at) override;
    void setText(const QString& text) override;
    void clear() override;
    void readContent(QObject* context, std::function<void(ClipboardContent)> done,
                     std::optional<ServerTime> at) override;
    void setContent(std::unique_ptr<QMimeData> content) override;
    void synchronize() override;
    bool ownsContent() const override { return m_data && m_ours; }
    quint64 foreignChanges() const override { return m_foreignChanges; }
    void markCopy() override {
        m_ownersSinceMark.clear();
        m_copiesSinceMark.clear();
    }
    bool takenOverAfterTheCopy() override;
    // An unnamed copy counts as any window's.
    std::optional<bool> takenOverBy(WindowId window) override;
    // Every application asks at once for a clipboard we take, unless told otherwise.
    bool claimWouldBeLater() override { return true; }
    std::optional<quint64> lastRequestFrom(WindowId) override { return askedOnClaim ? m_claims : 0; }
    bool askedOnClaim = true;

    const QMimeData* mimeData() const { return m_data.get(); }
    // Another application's copy: seen once the clipboard is synchronised or the event loop has turned,
    // as on X11, and then counted as a foreign change.
    // owner: the application that copies, as the server names it at once; unnamed where not given.
    void setTextFromOtherApplication(const QString& text, std::optional<quint64> owner = std::nullopt);
    int clearCalls = 0;
    // A clipboard keeper, as desktops run: takes an emptied clipboard over with this text, on the event
    // loop as another application's copy comes.
    std::optional<QString> keeper;
    // A clipboard manager that keeps every copy: takes the clipboard over as this application, on the event
    // loop, with the same text each time another application or this program sets it.
    std::optional<quint64> keepsEveryCopyAs;
    // The times the reads asked at, in order.
    std::vector<std::optional<ServerTime>> readTimes;
    // How often the text was read from the event loop.
    int reads = 0;
    // Another application's clipboard whose owner does not answer: reads bring nothing, and say so, until
    // another application's copy takes the clipboard over.
    bool ownerSilent = false;
    // How many of our next claims the server refuses, as X11 does while another application's copy is
    // newer than the last time this program has seen.
    int refusedClaims = 0;

private:
    void keepTheCopy();

    std::unique_ptr<QMimeData> m_data;
    std::unique_ptr<QMimeData> m_pending;
    std::vector<quint64> m_ownersSinceMark;
    // The copies the event loop has brought since the mark, by owner where named.
    std::vector<std::optional<quint64>> m_copiesSinceMark;
    std::optional<quint64> m_pendingOwner;
    bool m_ours = false;
    quint64 m_claims = 0;
    quint64 m_foreignChanges = 0;
    // Ends the event-loop delivery of a copy still pending when the clipboard goes.
    QObject m_deliveries;
};

} // namespace vontel::platform
