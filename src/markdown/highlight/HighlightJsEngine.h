#pragma once

#include "markdown/highlight/SyntaxHighlighter.h"

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace vontel::markdown {

// The syntax highlighter: highlight.js (Debian's libjs-highlight.js) in one script engine on a
// worker thread of its own, serving requests one at a time in the order they came. The language
// is ours to find: it is detected on the first kDetectionPrefix characters against a few common
// languages, then the whole code is highlighted as that language. Created on first use on the
// main thread; it stops with the application. The script engine, and all it made, goes once
// nothing has held the highlighter and nothing has been asked of it for kUnusedFor: the engine
// collects seldom by design, and its heap keeps the pages it grew to. A panel opened meanwhile
// (the next shortcut right after a close) finds it loaded; the next request, or a warm-up, loads
// it again.
class HighlightJsEngine final : public SyntaxHighlighter {
public:
    static constexpr const char* kScriptPath = "/usr/share/javascript/highlight.js/highlight.min.js";
    // Enough code to tell the common languages apart, little enough to try each of them quickly.
    static constexpr int kDetectionPrefix = 512;
    // A reply's code can drive some grammars' expressions into very long backtracking; a request
    // (detection, the script's highlight and reading its markup) that runs longer is stopped, its
    // block stays plain, and the next request is served.
    static constexpr std::chrono::milliseconds kRequestBudget{3000};
    static constexpr std::chrono::milliseconds kUnusedFor{1000};

    // Held while code may be shown (by a streamed answer's view while it is shown): the script
    // engine loads ahead of the first code block and stays loaded while any hold lives. Main thread.
    class Hold {
    public:
        // The shared highlighter.
        Hold();
        explicit Hold(HighlightJsEngine& engine);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        HighlightJsEngine* m_engine;
        bool m_shared = false;
    };

    static HighlightJsEngine& shared();
    // Loads the script and prepares the detection languages off the main thread, so that the first
    // code block does not wait for it: when an answer is on its way. Nothing is done again while
    // the script stays loaded; it returns at once.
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

private:
    class Runtime;
    using Job = std::function<void(Runtime&)>;
    using Clock = std::chrono::steady_clock;

    // Requests go before warm-up work.
    void post(Job job, bool background);
    void run();
    // With m_lock held: the engine goes kUnusedFor from now unless something holds it or is asked
    // of it meanwhile.
    void unusedFromNow();

    QString m_scriptPath;
    std::chrono::milliseconds m_requestBudget;
    std::unique_ptr<QObject> m_mailbox;  // main thread: results are handed over through it
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::deque<Job> m_background;
    bool m_stopping = false;
    int m_holds = 0;
    std::optional<Clock::time_point> m_unloadAt;
    std::atomic<bool> m_warm{false};  // warmUp() has prepared the script since it was last unloaded
    std::thread m_thread;
};

}  // namespace vontel::markdown
