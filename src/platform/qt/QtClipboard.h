#pragma once

#include "platform/Clipboard.h"

#include <QObject>
#include <QWindow>

#include <memory>
#include <optional>

namespace vontel::platform {

class X11SelectionOwners;

// The desktop clipboard through QClipboard. Main thread.
class QtClipboard : public Clipboard {
public:
    std::optional<QString> text() const override;
    void readText(QObject* context, std::function<void(ClipboardText)> done, std::optional<ServerTime> at) override;
    void setText(const QString& text) override;
    void clear() override;
    void readContent(QObject* context, std::function<void(ClipboardContent)> done,
                     std::optional<ServerTime> at) override;
    void setContent(std::unique_ptr<QMimeData> content) override;
    void synchronize() override;
    bool ownsContent() const override;
    quint64 foreignChanges() const override;
    void markCopy() override;
    bool takenOverAfterTheCopy() override;
    std::optional<bool> takenOverBy(WindowId window) override;
    std::optional<quint64> lastRequestFrom(WindowId window) override;
    bool claimWouldBeLater() override;

    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard&) = delete;
    QtClipboard& operator=(const QtClipboard&) = delete;

private:
    // On X11: whether the server names a window of this process as the clipboard's owner.
    bool serverSaysOurs() const;
    void afterTakingOver();
    void askForTheTime();

    class Requests;

    // On X11: who takes the clipboard over, in the server's order.
    std::shared_ptr<X11SelectionOwners> m_owners;
    // On X11: who asks our clipboard what it holds, and the server time Qt has seen.
    std::unique_ptr<Requests> m_requests;
    // An unmapped window whose property changes bring the server's current time to Qt.
    std::unique_ptr<QWindow> m_timeWindow;
};

} // namespace vontel::platform
