// A small Qt text window that tests drive over stdin and stdout, one command per line:
//   select <start> <end>   selects characters of the line edit     -> "ok"
//   text                   reports the line edit's text             -> "text <text>"
//   own-clipboard          puts text, HTML and an image on the clipboard -> "ok"
//   clipboard              reports what the clipboard holds         -> "clipboard <text>|<image width>x<height>"
//   quit
// Once its window is active it prints "ready <window id> <x> <y> <width> <height>" (the line edit, root
// coordinates). Started with --text <text>.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void reply(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString text;
    const QStringList args = app.arguments();
    if (const qsizetype i = args.indexOf(QStringLiteral("--text")); i >= 0 && i + 1 < args.size())
        text = args.at(i + 1);

    QWidget window;
    window.setWindowTitle(QStringLiteral("Vontel test text window"));
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(text);
    layout->addWidget(edit);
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
        } else if (words.value(0) == QLatin1String("clipboard")) {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            const QImage image = data && data->hasImage() ? qvariant_cast<QImage>(data->imageData()) : QImage();
            reply(QStringLiteral("clipboard %1|%2x%3")
                      .arg(data ? data->text() : QString())
                      .arg(image.width())
                      .arg(image.height()));
        } else {
            reply(QStringLiteral("unknown"));
        }
    });
    return app.exec();
}
