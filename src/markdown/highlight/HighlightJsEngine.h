#pragma once

#include "markdown/highlight/SyntaxHighlighter.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vontel::markdown {

// The syntax highlighter: highlight.js (Debian's libjs-highlight.js) in one script engine on a
// worker thread of its own, serving requests one at a time in the order they came. The language
// is ours to find: it is detected on the first kDetectionPrefix characters against a few common
// languages, then the whole code is highlighted as that language. Created on first use on the
// main thread; it stops with the application.
class HighlightJsEngine final : public SyntaxHighlighter {
public:
    static constexpr const char* kScriptPath = "/usr/share/javascript/highlight.js/highlight.min.js";
    // Enough code to tell the common languages apart, little enough to try each of them quickly.
    static constexpr int kDetectionPrefix = 512;
    // A reply's code can drive some grammars' expressions into very long backtracking; a request
    // (detection, the script's highlight and reading its markup) that runs longer is stopped, its
    // block stays plain, and the next request is served.
    static constexpr std::chrono::milliseconds kRequestBudget{3000};

    static HighlightJsEngine& shared();
    // Loads the script and prepares the detection languages off the main thread, so that the first
    // code block does not wait for it. Nothing is done again while the script stays loaded; it
    // returns at once.
    static void warmUp();
    // The languages detection chooses among, in order of preference when they score alike.
    static const QStringList& detectionLanguages();
    // The library's bundle cut down to its core and the given languages, which is all that is ever
    // asked of it: the whole bundle registers nearly two hundred grammars, and the script engine
    // keeps them all. The bundle as it is when its layout is not the expected one.
    static QString bundleWithLanguages(const QString& bundle, const QStringList& languages);

    explicit HighlightJsEngine(QString scriptPath = QString::fromLatin1(kScriptPath),
                               std::chrono::milliseconds requestBudget = kRequestBudget);
    ~HighlightJsEngine() override;

    void highlight(HighlightRequest request, QObject* receiver, Completion completion) override;
    void prepare();
    // Once the requests in hand are served, the script engine and all it made go, for when no code
    // is shown any more (a panel has closed): the engine collects seldom by design, and its heap
    // keeps the pages it grew to. The next request, or prepare(), loads the script again.
    void unload();
    // unload() on the shared highlighter, if it was ever made.
    static void unloadShared();

private:
    class Runtime;
    using Job = std::function<void(Runtime&)>;

    // Requests go before warm-up work.
    void post(Job job, bool background);
    void run();

    QString m_scriptPath;
    std::chrono::milliseconds m_requestBudget;
    std::unique_ptr<QObject> m_mailbox;  // main thread: results are handed over through it
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::deque<Job> m_background;
    bool m_stopping = false;
    std::atomic<bool> m_warm{false};  // warmUp() has prepared the script since it was last unloaded
    std::thread m_thread;
};

}  // namespace vontel::markdown
