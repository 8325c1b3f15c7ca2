/*
 * Owns one top-level widget that holds a backdrop and the settings shell, and keeps its title,
 * frame and place on the screens up to date. An event filter on that widget stores the frame and
 * handles Escape, while a replaced pane list keeps the selection if it can. A snapshot runs on the
 * same window: it checks the ids, shows the window, then selects a pane, waits, writes its text
 * and picture and goes on to the next. Each step is started by the one before, and the snapshot
 * reports and deletes itself at the end.
 */
#include "kit/settings/SettingsWindow.h"

#include "core/UserDefaults.h"
#include "kit/WorkScheduler.h"
#include "kit/screens/ScreenChanges.h"
#include "kit/screens/ScreenPlacement.h"
#include "kit/colors/VaskColor.h"
#include "kit/settings/PanelBackground.h"
#include "kit/settings/SettingsContext.h"
#include "kit/settings/SettingsShell.h"
#include "kit/settings/SettingsTextField.h"
#include "kit/tooltip/GlassTooltipOverlay.h"

#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include <charconv>

namespace vontel::kit {

namespace {

QString rectText(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3, %4)")
        .arg(SettingsWindow::number(r.x()), SettingsWindow::number(r.y()), SettingsWindow::number(r.width()),
             SettingsWindow::number(r.height()));
}

// Pane ids become file names: one that could leave the folder is refused.
bool isSafePaneId(const QString& id) {
    return !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QLatin1String("..")) &&
           !id.contains(QChar(0));
}

} // namespace

SettingsWindow::SettingsWindow(QList<SettingsPane> panes, const QString& frameAutosaveName, Background background,
                               QObject* parent)
    : QObject(parent), m_frameAutosaveName(frameAutosaveName) {
    m_window = new QWidget(nullptr, Qt::Window);
    m_window->setMinimumSize(SettingsShell::kMinimumWidth, SettingsShell::kMinimumHeight);
    m_window->resize(kWidth, kHeight);
    auto* layout = new QGridLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    QWidget* backdrop = background ? background() : new PanelBackground;
    layout->addWidget(backdrop, 0, 0);
    // The first id is read here because the list is moved into the shell on the next line.
    const std::optional<QString> first = panes.isEmpty() ? std::nullopt : std::optional(panes.first().id);
    m_shell = new SettingsShell(std::move(panes), m_window);
    m_shell->setSelection(first);
    // Both widgets share cell (0, 0) and fill the window; the shell became a child after the
    // backdrop, so it is stacked above it.
    layout->addWidget(m_shell, 0, 0);
    // The window manager draws the title bar and its buttons above the content.
    m_chrome = SettingsChrome::windowManagerTitleBar();
    SettingsContext::setChrome(m_window, m_chrome);
    vaskTooltipBoard(m_window);

    const QVariant frame = UserDefaults::open()->value(frameKey());
    // restoreGeometry returns false for data it cannot read, so a damaged frame leads to centring
    // just as a missing one does.
    m_needsCentering = !(frame.isValid() && m_window->restoreGeometry(frame.toByteArray()));

    auto* closeShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), m_window);
    closeShortcut->setContext(Qt::WindowShortcut);
    connect(closeShortcut, &QShortcut::activated, this, &SettingsWindow::close);
    connect(m_shell, &SettingsShell::selectionChanged, this, &SettingsWindow::updateTitle);
    m_frameSave = new QTimer(this);
    m_frameSave->setSingleShot(true);
    m_frameSave->setInterval(kFrameSaveDelay);
    connect(m_frameSave, &QTimer::timeout, this, &SettingsWindow::saveFrame);
    // The filter starts and stops m_frameSave, so the timer must exist before it is installed.
    m_window->installEventFilter(this);
    followScreenChanges(this, [this] { screensChanged(); });
    // The first selection was made before selectionChanged was connected, so the title is set by
    // hand once.
    updateTitle();
}

// The window has no parent widget, so it is deleted here. A visible one stores its frame first, as
// a move less than 300 ms old may still be waiting for the timer.
SettingsWindow::~SettingsWindow() {
    if (m_window && m_window->isVisible())
        saveFrame();
    delete m_window;
}

QString SettingsWindow::frameKey() const { return QStringLiteral("NSWindow Frame ") + m_frameAutosaveName; }

// An id that matches no pane leaves the selection as it is, and the window is shown all the same.
// A window that is already visible is only raised and activated, not moved, unless it still needs
// centring.
void SettingsWindow::show(const std::optional<QString>& paneId) {
    if (paneId) {
        for (const auto& pane : m_shell->panes()) {
            if (pane.id == *paneId) {
                m_shell->setSelection(paneId);
                break;
            }
        }
    }
    if (m_needsCentering) {
        centre();
        m_needsCentering = false;
    } else if (!m_window->isVisible()) {
        // A saved frame may belong to a screen that is gone.
        keepOnScreens();
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void SettingsWindow::centre() {
    // Opened from a tray or a panel on another monitor, the window belongs where the user is looking.
    const QRect frame = centredUnderPointer(m_window->frameGeometry().size(), screenAreas(), QCursor::pos());
    m_window->move(frame.topLeft());
}

void SettingsWindow::keepOnScreens() {
    const QRect frame = m_window->frameGeometry();
    const QRect kept = keptOnScreens(frame, screenAreas(), QCursor::pos());
    if (kept == frame)
        return;
    // The frames include the window manager's border, but resize takes the size without it, so
    // only the difference is taken off. A frame of 720 x 528 around 720 x 500, kept at 720 x 508,
    // loses 20 and leaves 720 x 480.
    if (kept.size() != frame.size())
        m_window->resize(m_window->size() - (frame.size() - kept.size()));
    m_window->move(kept.topLeft());
}

void SettingsWindow::screensChanged() {
    if (m_window->isVisible())
        keepOnScreens();
}

// The selected pane stays selected if its id is in the new list; otherwise the first pane is
// taken, or none when the list is empty. With b selected, a new list of a and c selects a.
void SettingsWindow::update(QList<SettingsPane> panes) {
    const std::optional<QString> remembered = m_shell->selection();
    std::optional<QString> next;
    for (const auto& pane : panes) {
        if (remembered && pane.id == *remembered)
            next = remembered;
    }
    if (!next && !panes.isEmpty())
        next = panes.first().id;
    m_shell->setPanes(std::move(panes));
    m_shell->setSelection(next);
    // A pane can keep its id and come with another title, so the title does not rely on a change
    // of selection.
    updateTitle();
}

std::optional<QString> SettingsWindow::selection() const { return m_shell->selection(); }

void SettingsWindow::setSelection(const std::optional<QString>& selection) { m_shell->setSelection(selection); }

// Hiding keeps the widget and its selection for the next show, and the Hide event stores the
// frame.
void SettingsWindow::close() { m_window->hide(); }

bool SettingsWindow::isVisible() const { return m_window->isVisible(); }

void SettingsWindow::updateTitle() {
    const auto pane = m_shell->currentPane();
    m_window->setWindowTitle(pane ? pane->title : QString());
}

void SettingsWindow::saveFrame() { UserDefaults::open()->setValue(frameKey(), m_window->saveGeometry()); }

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Hide:
            // The frame is stored right here, so a save still waiting would only repeat it.
            m_frameSave->stop();
            saveFrame();
            break;
        case QEvent::KeyPress: {
            // Escape that no control used (a recorder or an open menu keeps its own) closes the window.
            const auto* key = static_cast<QKeyEvent*>(event);
            // The keypad flag is ignored, but Escape with Shift, Ctrl, Alt or Meta is left alone.
            if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                close();
                return true;
            }
            break;
        }
        // Each event restarts the single-shot timer, so a drag with a hundred moves writes once,
        // after the last one. Moves made while the window is hidden, such as centring before the
        // first showing, start nothing.
        case QEvent::Move:
        case QEvent::Resize:
            // A crash or a logout must not lose a frame the user chose: it is stored once it settles.
            if (m_window->isVisible())
                m_frameSave->start();
            break;
        default: break;
        }
    }
    return QObject::eventFilter(watched, event);
}

QString SettingsWindow::number(double value) {
    char buffer[64];
    // to_chars ignores the locale and writes no terminator, so the length is taken from
    // result.ptr. The shortest form of a double fits well within 64 characters.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1String("inf")) &&
        !text.contains(QLatin1String("nan")))
        text += QLatin1String(".0");
    return text;
}

QString SettingsWindow::geometryLine(const QRectF& windowFrame, const QRectF& content, QSize bitmap,
                                     QPointF closeButtonCenter) {
    return QStringLiteral("window %1 content %2 bitmap %3x%4 closeButtonCenter (%5, %6)\n")
        .arg(rectText(windowFrame), rectText(content), QString::number(bitmap.width()), QString::number(bitmap.height()),
             number(closeButtonCenter.x()), number(closeButtonCenter.y()));
}

SettingsSnapshot* SettingsWindow::snapshotPanes(const QString& folder) {
    auto* snapshot = new SettingsSnapshot(this, folder);
    // The start is queued, so the caller can connect to finished before even an immediate failure
    // is reported.
    QMetaObject::invokeMethod(snapshot, &SettingsSnapshot::start, Qt::QueuedConnection);
    return snapshot;
}

SettingsSnapshot::SettingsSnapshot(SettingsWindow* window, const QString& folder)
    : QObject(window), m_window(window), m_folder(folder) {}

void SettingsSnapshot::start() {
    if (!m_window)
        return finish(QStringLiteral("the settings window is gone"));
    // Every id is checked before the window is shown or the folder made, so a refused id leaves
    // nothing half done.
    for (const auto& pane : m_window->m_shell->panes()) {
        if (!isSafePaneId(pane.id))
            return finish(QStringLiteral("a pane identifier is not a file name: ") + pane.id);
    }
    if (m_window->m_needsCentering) {
        m_window->centre();
        m_window->m_needsCentering = false;
    }
    m_window->m_window->show();
    m_window->m_window->raise();
    m_window->m_window->activateWindow();
    if (!QDir().mkpath(m_folder))
        return finish(QStringLiteral("cannot create the folder ") + m_folder);
    // The run works on its own copy, so a later update of the window's panes cannot shift what
    // m_index points at.
    m_panes = m_window->m_shell->panes();
    next();
}

void SettingsSnapshot::next() {
    if (!m_window)
        return finish(QStringLiteral("the settings window is gone"));
    if (m_index >= m_panes.size())
        return finish(std::nullopt);
    const SettingsPane pane = m_panes.at(m_index++);
    m_window->setSelection(pane.id);
    // The snapshot is a child of the settings window and can be destroyed during the wait, so the
    // work holds a guarded pointer and its own copy of the pane.
    QPointer<SettingsSnapshot> self(this);
    WorkScheduler::current().schedule(std::chrono::milliseconds(kSettleMs), [self, pane] {
        if (!self)
            return;
        self->capture(pane);
    });
}

void SettingsSnapshot::capture(const SettingsPane& pane) {
    if (!m_window)
        return finish(QStringLiteral("the settings window is gone"));
    QWidget* content = m_window->m_window;
    // A revealed secret never reaches a picture: secure fields are masked while it is taken.
    QList<SettingsTextField*> revealed;
    for (SettingsTextField* field : content->findChildren<SettingsTextField*>()) {
        if (field->isRevealed()) {
            field->setRevealed(false);
            revealed << field;
        }
    }
    const QPixmap shot = content->grab();
    // Revealed again before any file is written, so a failed write, which returns early, still
    // leaves the fields as the user had them.
    for (SettingsTextField* field : std::as_const(revealed))
        field->setRevealed(true);

    const QDir folder(m_folder);
    const QString stem = QStringLiteral("settings-") + pane.id;
    const QRect frame = content->frameGeometry();
    const qreal primaryHeight =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry().height() : 0;
    // Qt counts y down from the top, the geometry line up from the bottom of the primary screen:
    // on one 1080 high, a frame at y 100 and 528 high gets 1080 - 100 - 528 = 452.
    const QRectF windowFrame(frame.x(), primaryHeight - frame.y() - frame.height(), frame.width(), frame.height());
    const QString line = SettingsWindow::geometryLine(windowFrame, QRectF(QPointF(0, 0), QSizeF(content->size())),
                                                      shot.size(), m_window->chrome().closeButtonCenter);
    QSaveFile text(folder.filePath(stem + QStringLiteral(".txt")));
    if (text.open(QIODevice::WriteOnly)) {
        text.write(line.toUtf8());
        text.commit();
    }

    QImage image(shot.size(), QImage::Format_ARGB32_Premultiplied);
    // The pixmap's size is in device pixels: at a ratio of 2, a 720 x 500 window gives 1440 x
    // 1000. The image takes the same ratio before painting, so the pixmap covers it pixel for
    // pixel.
    image.setDevicePixelRatio(shot.devicePixelRatio());
    image.fill(VaskColor::sand2().resolved());
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.drawPixmap(0, 0, shot);
    }
    QSaveFile png(folder.filePath(stem + QStringLiteral(".png")));
    // QSaveFile puts the file in place only at commit, so a failed write leaves an earlier picture
    // untouched and ends the run.
    if (!png.open(QIODevice::WriteOnly) || !image.save(&png, "PNG") || !png.commit())
        return finish(QStringLiteral("cannot write ") + png.fileName());
    next();
}

void SettingsSnapshot::finish(const std::optional<QString>& error) {
    emit finished(error);
    // Deletion waits for the event loop, because next or capture may still be on the stack below
    // this call.
    deleteLater();
}

} // namespace vontel::kit
