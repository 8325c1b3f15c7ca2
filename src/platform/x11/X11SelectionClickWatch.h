#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;
struct _XDisplay;

namespace vontel::platform {

// Whether a pointer button was pressed after the primary selection last changed hands: the owner
// changes (XFixes) and the raw button presses (XInput 2) come over one connection of its own, in the
// order the server saw them, however late the event loop reads them. Main thread.
class X11SelectionClickWatch : public QObject {
public:
    // None when the display cannot be opened or the server lacks XFixes or XInput 2.
    static std::unique_ptr<X11SelectionClickWatch> open();
    ~X11SelectionClickWatch() override;

    // Reads all the server has sent until now first. True as well until a change of owner has been seen.
    bool clickedSinceTaken();

private:
    X11SelectionClickWatch(_XDisplay* display, int inputOpcode, int fixesEventBase);
    void readEvents();

    _XDisplay* m_display;
    int m_inputOpcode;
    int m_fixesEventBase;
    QSocketNotifier* m_notifier = nullptr;
    bool m_clicked = true;
};

} // namespace vontel::platform
