// A small Qt text window that tests drive over stdin and stdout, one command per line:
//   select <start> <end>   selects characters of the line edit     -> "ok"
//   text                   reports the line edit's text             -> "text <text>"
//   set <text>             sets the line edit's text                -> "ok"
//   freeze <seconds>       stops answering anything for that long   -> "ok" first
//   own-clipboard          puts text, HTML and an image on the clipboard -> "ok"
//   own-primary <n> <word> offers the word repeated n times as the primary selection -> "ok"
//   clipboard              reports what the clipboard holds         -> "clipboard <text>|<image width>x<height>"
//   interrupts             how often Ctrl+C arrived in terminal mode -> "interrupts <count>"
//   quit
// Once its window is active it prints "ready <window id> <x> <y> <width> <height>" (the line edit, root
// coordinates). Started with --text <text>; --terminal makes it a terminal by its window class (one that
// copies with a chord, as VTE terminals do) holding a pseudo-terminal master, copying with Ctrl+Shift+C,
// pasting with Ctrl+Shift+V and
// counting Ctrl+C as an interrupt; --read-only lets the line edit be selected but not changed. Selecting by
// command leaves the primary selection alone. --document-list hidden|shown adds what an editor with a
// terminal panel and a document list has (below). --own-copy-until-asked <ms> makes it an application
// that learns late that it lost the clipboard (below). --selection-unreadable makes it an editor that
// draws its own text: its accessibility shows a focused editable element but no text nor selection.
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QStandardItemModel>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <optional>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

void reply(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// Terminal keys: Shift added for copy and paste, Ctrl+C alone interrupts.
class TerminalKeys : public QObject {
public:
    explicit TerminalKeys(QLineEdit* edit) : QObject(edit), m_edit(edit) { edit->installEventFilter(this); }
    int interrupts = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
        const bool press = event->type() == QEvent::KeyPress;
        if (key->key() == Qt::Key_C && mods == Qt::ControlModifier) {
            if (press)
                ++interrupts;
            return true;
        }
        if (key->key() == Qt::Key_C && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            if (press)
                m_edit->copy();
            return true;
        }
        if (key->key() == Qt::Key_V && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            if (press)
                m_edit->paste();
            return true;
        }
        if (key->key() == Qt::Key_V && mods == Qt::ControlModifier)
            return true;
        return false;
    }

private:
    QLineEdit* m_edit;
};

// LibreOffice's way with the clipboard: its paste takes its own last copy for as long as it believes the
// clipboard is still its own, and it stops believing so only once it has asked the clipboard's new owner
// what it holds, which it does a while after losing the clipboard.
class OwnCopyUntilAsked : public QObject {
public:
    OwnCopyUntilAsked(QLineEdit* edit, int askAfterMs) : QObject(edit), m_edit(edit) {
        edit->installEventFilter(this);
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this, askAfterMs] {
            if (!m_ownCopy || QGuiApplication::clipboard()->ownsClipboard())
                return;
            QTimer::singleShot(askAfterMs, this, [this, copy = m_copies] {
                // A copy made since is its own again.
                if (copy != m_copies || QGuiApplication::clipboard()->ownsClipboard())
                    return;
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                if (data)
                    data->formats();
                m_ownCopy.reset();
            });
        });
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) != Qt::ControlModifier ||
            (key->key() != Qt::Key_C && key->key() != Qt::Key_V))
            return false;
        if (event->type() == QEvent::ShortcutOverride)
            return true;
        if (key->key() == Qt::Key_C) {
            ++m_copies;
            m_ownCopy = m_edit->selectedText();
            m_edit->copy();
        } else {
            m_edit->insert(m_ownCopy ? *m_ownCopy : QGuiApplication::clipboard()->text());
        }
        return true;
    }

private:
    QLineEdit* m_edit;
    std::optional<QString> m_ownCopy;
    quint64 m_copies = 0;
};

// An editor that draws its own text: editable and focused, with nothing of its text to read.
class UnreadableEditor : public QAccessibleWidget {
public:
    explicit UnreadableEditor(QWidget* widget) : QAccessibleWidget(widget, QAccessible::EditableText) {}
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        return state;
    }
};

QAccessibleInterface* unreadableEditor(const QString& key, QObject* object) {
    if (key == QLatin1String("QLineEdit") && object && object->isWidgetType())
        return new UnreadableEditor(static_cast<QWidget*>(object));
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    const bool terminal = std::find_if(argv, argv + argc, [](const char* a) { return std::strcmp(a, "--terminal") == 0; }) != argv + argc;
    // The window class comes from the resource name and the application name.
    if (terminal)
        qputenv("RESOURCE_NAME", "gnome-terminal-server");
    QApplication app(argc, argv);
    if (terminal)
        QApplication::setApplicationName(QStringLiteral("Gnome-terminal"));
    QString text;
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--selection-unreadable")))
        QAccessible::installFactory(unreadableEditor);
    if (const qsizetype i = args.indexOf(QStringLiteral("--text")); i >= 0 && i + 1 < args.size())
        text = args.at(i + 1);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vontel test text window"));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(args.contains(QStringLiteral("--read-only")));
    layout->addWidget(edit);
    TerminalKeys* terminalKeys = terminal ? new TerminalKeys(edit) : nullptr;
    if (const qsizetype i = args.indexOf(QStringLiteral("--own-copy-until-asked")); i >= 0 && i + 1 < args.size())
        new OwnCopyUntilAsked(edit, args.at(i + 1).toInt());
    // A terminal's process holds the master of the pseudo-terminal its shell runs on.
    if (terminal)
        ::posix_openpt(O_RDWR | O_NOCTTY);
    // An editor with a terminal panel and a document list beside its text, as Kate has: the process
    // holds a pseudo-terminal master, and the list's current entry follows the window each time it
    // becomes active, whether or not the list shows. Qt then says that entry's cell is focused and
    // showing, and sends a focus event for it, while the text holds the focus.
    if (const qsizetype i = args.indexOf(QStringLiteral("--document-list")); i >= 0 && i + 1 < args.size()) {
        ::posix_openpt(O_RDWR | O_NOCTTY);
        auto* side = new QWidget;
        auto* sideLayout = new QVBoxLayout(side);
        auto* list = new QTreeView;
        auto* model = new QStandardItemModel(list);
        model->appendRow(new QStandardItem(QStringLiteral("first.txt")));
        model->appendRow(new QStandardItem(QStringLiteral("second.txt")));
        list->setModel(model);
        list->setFocusPolicy(Qt::NoFocus);
        sideLayout->addWidget(list);
        layout->addWidget(side);
        side->setVisible(args.at(i + 1) == QLatin1String("shown"));
        QObject::connect(&app, &QGuiApplication::applicationStateChanged, list,
                         [list, model](Qt::ApplicationState state) {
                             if (state != Qt::ApplicationActive)
                                 return;
                             // Once the text has taken the focus back.
                             QTimer::singleShot(100, list, [list, model] {
                                 list->setCurrentIndex(QModelIndex());
                                 list->setCurrentIndex(model->index(1, 0));
                             });
                         });
    }
    window.resize(480, 80);
    window.show();
    edit->setFocus();

    auto* readiness = new QTimer(&app);
    QObject::connect(readiness, &QTimer::timeout, [&] {
        if (!window.isActiveWindow() || !edit->hasFocus())
            return;
        readiness->stop();
        const QPoint origin = edit->mapToGlobal(QPoint(0, 0));
        reply(QStringLiteral("ready %1 %2 %3 %4 %5")
                  .arg(window.winId())
                  .arg(origin.x())
                  .arg(origin.y())
                  .arg(edit->width())
                  .arg(edit->height()));
    });
    readiness->start(20);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QTextStream in(stdin);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        const QString line = in.readLine();
        if (line.isNull() || line == QLatin1String("quit")) {
            app.quit();
            return;
        }
        const QStringList words = line.split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("select") && words.size() == 3) {
            const int start = words[1].toInt();
            edit->setSelection(start, words[2].toInt() - start);
            reply(QStringLiteral("ok"));
        } else if (words.value(0) == QLatin1String("set") && words.size() >= 2) {
            edit->setMaxLength(std::numeric_limits<int>::max());
            edit->setText(line.mid(4));
            reply(QStringLiteral("ok"));
        } else if (words.value(0) == QLatin1String("freeze") && words.size() == 2) {
            reply(QStringLiteral("ok"));
            ::usleep(useconds_t(words[1].toDouble() * 1e6));
        } else if (words.value(0) == QLatin1String("text")) {
            reply(QStringLiteral("text ") + edit->text());
        } else if (words.value(0) == QLatin1String("own-clipboard")) {
            auto* data = new QMimeData;
            data->setText(QStringLiteral("earlier text"));
            data->setHtml(QStringLiteral("<b>earlier</b>"));
            QImage image(7, 5, QImage::Format_RGB32);
            image.fill(Qt::red);
            data->setImageData(image);
            QGuiApplication::clipboard()->setMimeData(data);
            reply(QStringLiteral("ok"));
        } else if (words.value(0) == QLatin1String("own-primary") && words.size() == 3) {
            QGuiApplication::clipboard()->setText(words[2].repeated(words[1].toInt()), QClipboard::Selection);
            reply(QStringLiteral("ok"));
        } else if (words.value(0) == QLatin1String("clipboard")) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            const QImage image = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
            reply(QStringLiteral("clipboard %1|%2x%3")
                      .arg(data ? data->text() : QString())
                      .arg(image.width())
                      .arg(image.height()));
        } else if (words.value(0) == QLatin1String("interrupts")) {
            reply(QStringLiteral("interrupts %1").arg(terminalKeys ? terminalKeys->interrupts : -1));
        } else {
            reply(QStringLiteral("unknown"));
        }
    });
    return app.exec();
}
