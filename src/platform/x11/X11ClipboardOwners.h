#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QSocketNotifier;
struct _XDisplay;

namespace vontel::platform {

// The windows that took the clipboard over, in the order the server saw them (XFixes), over a
// connection of its own: what came before a question is known by its answer, however late Qt's event
// loop brings the news. Main thread.
class X11ClipboardOwners : public QObject {
public:
    // None when the display cannot be opened or the server lacks XFixes.
    static std::unique_ptr<X11ClipboardOwners> open();
    ~X11ClipboardOwners() override;

    // Forgets the owners seen until now; those that come after are remembered.
    void mark();
    // The owners since the mark, the first first; none (0) where an owner let the clipboard go or went.
    const std::vector<unsigned long>& sinceMark();

private:
    X11ClipboardOwners(_XDisplay* display, int fixesEventBase);
    void readEvents();

    _XDisplay* m_display;
    int m_fixesEventBase;
    QSocketNotifier* m_notifier = nullptr;
    std::vector<unsigned long> m_owners;
};

} // namespace vontel::platform
