// Renders every registered scene to PNG files with the offscreen platform (see Gallery.h).
#include "Gallery.h"

#include "core/Localization.h"
#include "kit/style/ApplicationLook.h"
#include "platform/Appearance.h"

#include "LeakGateStatus.h"

#ifdef VONTEL_GALLERY_WEB
#include "LeakGate.h"
#endif

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcessEnvironment>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace vontel;
using namespace vontel::gallery;

namespace {

struct Options {
    bool list = false;
    QString only;
    QString scale;
    QString output;
};

QString fileName(const QString& group, const Scene& scene, const SceneState& state) {
    QStringList parts{group, scene.name};
    if (!state.variant.isEmpty())
        parts << state.variant;
    parts << (state.isDark() ? QStringLiteral("dark") : QStringLiteral("light"));
    parts << rawValue(state.language);
    return parts.join(QLatin1Char('-')) + QStringLiteral(".png");
}

bool render(const Scene& scene, const SceneState& state, const QString& path) {
    platform::AppearanceValue::shared().setForced(state.appearance);
    Localization::apply(state.language);

    auto host = std::make_unique<QWidget>();
    host->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(host.get());
    layout->setContentsMargins(scene.margins);
    QWidget* view = scene.build(state);
    if (!view)
        return false;
    if (scene.size.isValid())
        view->setFixedSize(scene.size);
    layout->addWidget(view);
    // Not adjustSize(): it caps the size at a share of the (small) offscreen screen.
    layout->activate();
    host->resize(host->sizeHint().expandedTo(host->minimumSizeHint()));
    host->show();
    QApplication::processEvents();
    if (scene.prepare) {
        scene.prepare(view, state);
        QApplication::processEvents();
    }
    const QImage image = host->grab().toImage();
    return !image.isNull() && image.save(path, "PNG");
}

int run(const Options& options) {
    const QDir out(options.output);
    if (!options.list && !QDir().mkpath(options.output)) {
        std::fprintf(stderr, "gallery: cannot create %s\n", qPrintable(options.output));
        return 1;
    }
    // Animations jump to their end, so every image shows a settled state.
    platform::AppearanceValue::shared().setReduceMotion(true);

    int written = 0;
    int failed = 0;
    for (const SceneGroup& group : sceneGroups()) {
        SceneList list;
        group.function(list);
        for (const Scene& scene : list.scenes()) {
            const QStringList variants = scene.variants.isEmpty() ? QStringList{QString()} : scene.variants;
            for (const QString& variant : variants) {
                for (auto appearance : {platform::Appearance::light, platform::Appearance::dark}) {
                    QList<AppLanguage> languages{AppLanguage::en, AppLanguage::zhHans};
                    if (scene.allLanguages)
                        languages << AppLanguage::zhHant;
                    for (AppLanguage language : languages) {
                        const SceneState state{appearance, language, variant};
                        const QString name = fileName(group.name, scene, state);
                        if (!options.only.isEmpty() && !name.contains(options.only))
                            continue;
                        if (options.list) {
                            std::printf("%s\n", qPrintable(name));
                            continue;
                        }
                        if (render(scene, state, out.filePath(name))) {
                            ++written;
                        } else {
                            ++failed;
                            std::fprintf(stderr, "gallery: could not render %s\n", qPrintable(name));
                        }
                    }
                }
            }
        }
    }
    if (!options.list)
        std::printf("gallery: %d images written to %s, %d failed\n", written, qPrintable(options.output), failed);
    return failed == 0 ? 0 : 1;
}

#ifdef VONTEL_GALLERY_WEB
// The web engine's scenes render in a program of their own, given the same arguments: only there
// may Chromium's sized deletes that name another size pass the address sanitizer (GCC 12's has no
// suppression for that report), so every other view runs with all of its checks. Under the
// sanitizers it runs through the leak gate, which tolerates the web engine's own leaks only.
int runWebScenes() {
    const QString program =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(VONTEL_GALLERY_WEB));
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
#if defined(__SANITIZE_ADDRESS__)
    const QString options = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"), (options.isEmpty() ? QString() : options + QLatin1Char(':')) +
                                                           QStringLiteral("new_delete_type_mismatch=0"));
    return sanitizers::runLeakGated(program, arguments, environment,
                                    {QStringLiteral(VONTEL_SOURCE_ROOT), QStringLiteral(VONTEL_BUILD_ROOT),
                                     QStringLiteral(VONTEL_LSAN_SUPPRESSIONS)});
#else
    return sanitizers::runForwarded(program, arguments, environment).value_or(1);
#endif
}
#endif

// The offscreen platform says, for every menu it shows, that it cannot grab the keyboard or raise
// a window; those lines say nothing about the views.
void quietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.startsWith(QLatin1String("This plugin does not support")))
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char** argv) {
    // The web scenes' program runs under the leak gate in sanitizer builds.
    vontel::sanitizers::reportOwnExitStatus();
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--list"))
            options.list = true;
        else if (arg == QLatin1String("--only") && i + 1 < argc)
            options.only = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--scale") && i + 1 < argc)
            options.scale = QString::fromLocal8Bit(argv[++i]);
        else if (!arg.startsWith(QLatin1String("--")) && options.output.isEmpty())
            options.output = arg;
        else {
            options.output.clear();
            break;
        }
    }
    if (options.output.isEmpty() && !options.list) {
        std::fprintf(stderr, "usage: vontel_gallery [--list] [--only TEXT] [--scale N] OUTPUT_FOLDER\n");
        return 2;
    }

    // A throwaway home: switching languages writes the language choice to the settings.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/vontel-gallery-XXXXXX"));
    if (!home.isValid())
        return 1;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!options.scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", options.scale.toLocal8Bit());

    qInstallMessageHandler(quietOffscreenNotes);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vontel"));
    QApplication::setApplicationName(QStringLiteral("Vontel"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    kit::ApplicationLook::install();
    const int status = run(options);
#ifdef VONTEL_GALLERY_WEB
    return std::max(status, runWebScenes());
#else
    return status;
#endif
}
