#include "panel/TranslationWindowLoader.h"

#include "core/VontelLog.h"
#include "panel/AppStateTranslationHost.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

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

TranslationWindowFactory* loadFactory() {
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

void TranslationWindowLoader::prepareApplication() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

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
