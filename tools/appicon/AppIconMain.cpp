// Renders the application icon into a hicolor icon-theme tree for installation:
//   vontel_appicon OUT   writes OUT/<N>x<N>/apps/vontel.png for every standard size.
#include "icons/VontelAppIcon.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vontel_appicon OUTPUT_FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QDir out(QString::fromLocal8Bit(argv[1]));
    for (int size : vontel::icons::kVontelAppIconSizes) {
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder) ||
            !vontel::icons::vontelAppIcon(size).save(out.filePath(folder + QStringLiteral("/vontel.png")))) {
            std::fprintf(stderr, "vontel_appicon: cannot write %s\n", qPrintable(out.filePath(folder)));
            return 1;
        }
    }
    return 0;
}
