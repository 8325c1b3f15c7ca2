#pragma once

#include <QMimeData>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace vontel::platform {

// The desktop clipboard (not the X11 primary selection). Main thread.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // The plain text on the clipboard; nullopt when it holds no text at all.
    virtual std::optional<QString> text() const = 0;
    // The same, read without holding the event loop: another application, a separate process, may take
    // its time to hand a large text over. Delivered from the event loop, and not at all once context has
    // gone; nullopt when the clipboard holds no text or its owner stops answering.
    virtual void readText(QObject* context, std::function<void(std::optional<QString>)> done) = 0;
    virtual void setText(const QString& text) = 0;
    virtual void clear() = 0;
    // A copy of every format the clipboard offers; nullptr when it offers none.
    virtual std::unique_ptr<QMimeData> content() const = 0;
    virtual void setContent(std::unique_ptr<QMimeData> content) = 0;
    // Takes note of what other applications did to the clipboard since our event loop last ran; until
    // then the clipboard may still answer with what we put there ourselves. Runs pending events other
    // than user input and socket notifications.
    virtual void synchronize() = 0;
    // Whether the clipboard still holds what this program put there last.
    virtual bool ownsContent() const = 0;
    // How often another application has taken the clipboard over (on X11 the owner changes the XFixes
    // extension reports), as the event loop has brought them: a copy is read once the count has moved.
    // A count anyone may read, so no user of the clipboard can take it away from another.
    virtual quint64 foreignChanges() const = 0;
};

} // namespace vontel::platform
