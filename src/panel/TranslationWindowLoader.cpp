#include "panel/TranslationWindowLoader.h"

#include "core/VontelLog.h"
#include "panel/AppStateTranslationHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>

// Exported by Qt GUI for the modules that render with contexts shared with the application's.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vontel::panel {

namespace {

// Both come from the build: the install layout relative to the executable's folder, and the
// folder the build tree keeps its plugins in.
const QString kPluginDirFromBinDir = QStringLiteral(VONTEL_PLUGIN_DIR_FROM_BINDIR);
const QString kBuildTree = QStringLiteral(VONTEL_BUILD_TREE);
const QString kBuildPluginDir = QStringLiteral(VONTEL_PLUGIN_BUILD_DIR);

bool isInside(const QString& path, const QString& folder) {
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    return !canonicalPath.isEmpty() && !canonicalFolder.isEmpty() &&
           (canonicalPath == canonicalFolder || canonicalPath.startsWith(canonicalFolder + QLatin1Char('/')));
}

// The web engine renders with OpenGL contexts shared with the application's. Asked for before the
// application exists, Qt makes the shared context at start-up and so loads the OpenGL driver (tens
// of megabytes with Mesa) into every run, which never opens the window; it is made here instead,
// as Qt would have made it, before the web engine first loads.
void shareOpenGLContexts() {
    if (QOpenGLContext::globalShareContext())
        return;
    // Kept for the run, as the plugin is.
    auto* context = new QOpenGLContext;
    context->create();
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

TranslationWindowFactory* loadFactory() {
    shareOpenGLContexts();
    QStringList failures;
    const QStringList paths = TranslationWindowLoader::candidatePaths(QCoreApplication::applicationDirPath());
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path))
            continue;
        QPluginLoader loader(path);
        if (auto* factory = qobject_cast<TranslationWindowFactory*>(loader.instance()))
            return factory;
        failures << loader.errorString();
        loader.unload();
    }
    VontelLog::log(QStringLiteral("Translation window unavailable: ") +
                   (failures.isEmpty() ? QStringLiteral("plugin not found") : failures.join(QStringLiteral("; "))));
    return nullptr;
}

} // namespace

QStringList TranslationWindowLoader::candidatePaths(const QString& applicationDir) {
    const QString fileName = QString::fromLatin1(kPluginFileName);
    QStringList paths{QDir::cleanPath(applicationDir + QLatin1Char('/') + kPluginDirFromBinDir + QLatin1Char('/') +
                                      fileName)};
    if (isInside(applicationDir, kBuildTree))
        paths << QDir::cleanPath(kBuildPluginDir + QLatin1Char('/') + fileName);
    return paths;
}

TranslationWindowFactory* TranslationWindowLoader::factory() {
    static TranslationWindowFactory* const loaded = loadFactory();
    return loaded;
}

std::unique_ptr<AbstractTranslationWindow> TranslationWindowLoader::makeWindow(AppState& state) {
    TranslationWindowFactory* const made = factory();
    if (!made)
        return nullptr;
    return made->makeTranslationWindow(std::make_shared<AppStateTranslationHost>(state));
}

} // namespace vontel::panel
