#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>
#include <QtGlobal>

#include <utility>

namespace vontel::test {

// Collects what Qt warns about while the object lives (from any thread; each message still
// goes on to the previous handler), so a test can show that the path it drove gave Qt nothing
// to complain about. One at a time.
class QtWarningCapture {
public:
    QtWarningCapture() {
        QMutexLocker lock(&s_mutex);
        s_current = this;
        m_previous = qInstallMessageHandler(&handle);
    }
    ~QtWarningCapture() {
        QMutexLocker lock(&s_mutex);
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    QtWarningCapture(const QtWarningCapture&) = delete;
    QtWarningCapture& operator=(const QtWarningCapture&) = delete;

    // The warnings so far, and forgets them.
    QStringList take() {
        QMutexLocker lock(&s_mutex);
        return std::exchange(m_warnings, {});
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&s_mutex);
            if (!s_current)
                return;
            if (type == QtWarningMsg || type == QtCriticalMsg)
                s_current->m_warnings.append(message);
            previous = s_current->m_previous;
        }
        if (previous)
            previous(type, context, message);
    }

    inline static QMutex s_mutex;
    inline static QtWarningCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_warnings;
};

} // namespace vontel::test
