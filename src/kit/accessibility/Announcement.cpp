#include "kit/accessibility/Announcement.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace vontel::kit {

namespace {

constexpr int kDelayMs = 600;

class AnnouncementView final : public QWidget {
public:
    explicit AnnouncementView(QWidget* window) : QWidget(window) {
        setObjectName(QStringLiteral("announcement"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(0, 0, 1, 1);
        hide();
        m_delay.setSingleShot(true);
        m_delay.setInterval(kDelayMs);
        connect(&m_delay, &QTimer::timeout, this, [this] {
            hide();
            m_message = m_pending;
            show();
        });
    }

    static AnnouncementView* of(QWidget* window) {
        for (QObject* child : window->children()) {
            if (auto* view = dynamic_cast<AnnouncementView*>(child))
                return view;
        }
        return new AnnouncementView(window);
    }

    // Shown until the next message: a screen reader busy with a flood of changes drops a showing
    // that a hiding soon follows, and never says it.
    // A moment later, the last message of the moment: a screen reader still taking in a window
    // that has just come up drops what the window says meanwhile.
    void say(const QString& message) {
        m_pending = message;
        m_delay.start();
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
    QString m_pending;
    QTimer m_delay;
};

class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(AnnouncementView* view) : QAccessibleWidget(view, QAccessible::Notification) {}
    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Name ? static_cast<AnnouncementView*>(widget())->message() : QString();
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* announcementAccessible(const QString&, QObject* object) {
    if (auto* view = dynamic_cast<AnnouncementView*>(object))
        return new AnnouncementAccessible(view);
    return nullptr;
}

// The last name and the last description said, each apart: a report of the same text is not said
// again, and an unchanged name reported beside a new description does not take its place.
struct Said {
    QPointer<QObject> object;
    QString text;
};
Said lastName;
Said lastDescription;
// The element whose focus went out last.
QPointer<QObject> lastFocus;

// The name and the description last reported of each element. Qt reports a name set again to the
// same words as a change, and a panel coming up sets dozens that way: a screen reader that falls
// that far behind drops the reports it has not reached, the panel's announcement among them.
struct Reported {
    QString name;
    QString description;
};
QHash<const QObject*, Reported> reported;

// True for a change of name or description to the words last reported, which is not passed on.
bool repeatsLastReport(QAccessibleEvent* event) {
    QObject* object = event->object();
    QAccessibleInterface* accessible = event->accessibleInterface();
    if (object == nullptr || event->child() >= 0 || accessible == nullptr)
        return false;
    const bool name = event->type() == QAccessible::NameChanged;
    const QString text = accessible->text(name ? QAccessible::Name : QAccessible::Description);
    auto found = reported.find(object);
    if (found == reported.end()) {
        found = reported.insert(object, {});
        QObject::connect(object, &QObject::destroyed, [object] { reported.remove(object); });
    }
    QString& last = name ? found->name : found->description;
    if (last == text && !text.isEmpty())
        return true;
    last = text;
    return false;
}

void spokenUpdate(QAccessibleEvent* event);

// On to the platform's bridge, as without a handler.
void forward(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(spokenUpdate);
}

void spokenUpdate(QAccessibleEvent* event) {
    const QAccessible::Event type = event->type();
    // A table that takes the keys is met at the cell they are on, which it lists as its child.
    if (type == QAccessible::Focus) {
        QAccessibleInterface* accessible = event->accessibleInterface();
        QAccessibleInterface* inner = accessible != nullptr && accessible->role() == QAccessible::Table
                                          ? accessible->focusChild()
                                          : nullptr;
        if (inner != nullptr && inner != accessible) {
            lastFocus = inner->object();
            QAccessibleEvent moved(inner, QAccessible::Focus);
            forward(&moved);
            return;
        }
        lastFocus = event->object();
    }
    // A text field taking the focus moves its caret before Qt reports the focus: a screen reader
    // that follows the caret there takes the focus report that comes next for no move, and says
    // nothing of the field.
    if (type == QAccessible::TextCaretMoved && event->object() != nullptr && event->object()->isWidgetType() &&
        static_cast<QWidget*>(event->object())->hasFocus() && event->object() != lastFocus)
        return;
    if (type != QAccessible::NameChanged && type != QAccessible::DescriptionChanged) {
        forward(event);
        return;
    }
    if (repeatsLastReport(event))
        return;
    auto* widget = qobject_cast<QWidget*>(event->object());
    // The window's focus, also while a keyboard grab (a recorder's) leaves no window active.
    const bool focused = widget != nullptr && event->child() < 0 && widget->hasFocus();
    // The active window's new title would be read as nothing as well; its content says the change.
    const bool activeWindow = widget != nullptr && widget->isWindow() && widget->isActiveWindow();
    if (!focused && !activeWindow) {
        forward(event);
        return;
    }
    if (!focused)
        return;
    QAccessibleInterface* accessible = event->accessibleInterface();
    const QString text =
        accessible ? accessible->text(type == QAccessible::NameChanged ? QAccessible::Name : QAccessible::Description)
                   : QString();
    Said& last = type == QAccessible::NameChanged ? lastName : lastDescription;
    if (text.isEmpty() || (last.object == widget && last.text == text))
        return;
    last = {widget, text};
    announce(widget, text);
}

} // namespace

void announce(QWidget* near, const QString& message) {
    static const bool installed = (QAccessible::installFactory(announcementAccessible), true);
    Q_UNUSED(installed);
    if (near == nullptr || message.isEmpty() || !QAccessible::isActive())
        return;
    AnnouncementView::of(near->window())->say(message);
}

void installSpokenChanges() { QAccessible::installUpdateHandler(spokenUpdate); }

} // namespace vontel::kit
