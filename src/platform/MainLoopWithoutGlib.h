#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace vontel::platform {

// Held while the application object is made: the main thread's event loop then leaves GLib's default
// context alone, which the accessibility reader owns for the life of the process (AtspiThread). Qt reads
// the switch as it makes each thread's event dispatcher, so once end() has put it back, threads made
// later keep GLib's dispatcher with a context of their own (the secret store's answers come back to its
// thread), and programs started later run as they would have.
class MainLoopWithoutGlib {
public:
    MainLoopWithoutGlib() : m_wasSet(qEnvironmentVariableIsSet(kSwitch)) {
        if (!m_wasSet)
            qputenv(kSwitch, QByteArrayLiteral("1"));
    }
    ~MainLoopWithoutGlib() { end(); }
    MainLoopWithoutGlib(const MainLoopWithoutGlib&) = delete;
    MainLoopWithoutGlib& operator=(const MainLoopWithoutGlib&) = delete;

    // Once the application object exists.
    void end() {
        if (!m_wasSet && !m_ended)
            qunsetenv(kSwitch);
        m_ended = true;
    }

private:
    static constexpr const char* kSwitch = "QT_NO_GLIB";
    bool m_wasSet;
    bool m_ended = false;
};

} // namespace vontel::platform
