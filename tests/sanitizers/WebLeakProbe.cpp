// Starts Qt WebEngine on the offscreen platform, runs a script in a page and quits. With --leak,
// the script's result callback, which the web engine calls, leaks 4096 bytes on purpose: the leak
// gate's own test.
#include "LeakGateStatus.h"

#include <QApplication>
#include <QWebEnginePage>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// Chromium frees some of its objects with a sized delete that names another size than their
// allocation; GCC 12's sanitizer has no suppression for that report.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
#endif

namespace {

// Written and cleared, so the allocation is unreachable and no compiler drops it.
char* volatile lastBlock = nullptr;

[[gnu::noinline]] void leakBlock() {
    lastBlock = new char[4096];
    lastBlock = nullptr;
}

// The leak check reads stale stack slots as references: the block's address must not linger below
// the frame that allocated it.
[[gnu::noinline]] void scrubStack() {
    volatile char area[32768];
    for (std::size_t i = 0; i < sizeof area; ++i)
        area[i] = 0;
}

} // namespace

int main(int argc, char** argv) {
    vontel::sanitizers::reportOwnExitStatus();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    QApplication app(argc, argv);
    const bool leak = QApplication::arguments().contains(QStringLiteral("--leak"));
    int status = 1;
    {
        QWebEnginePage page;
        QObject::connect(&page, &QWebEnginePage::loadFinished, &app, [&](bool ok) {
            if (!ok) {
                status = 3;
                QApplication::quit();
                return;
            }
            page.runJavaScript(QStringLiteral("6 * 7"), [&](const QVariant& answer) {
                if (leak) {
                    leakBlock();
                    scrubStack();
                }
                status = answer.toInt() == 42 ? 0 : 4;
                QApplication::quit();
            });
        });
        page.setHtml(QStringLiteral("<p>probe</p>"));
        QApplication::exec();
    }
    return status;
}
