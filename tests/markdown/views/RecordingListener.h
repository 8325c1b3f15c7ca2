#pragma once

#include "markdown/ui/MarkdownListener.h"

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vontel::markdown::testing {

// Records what the views report; can hold its first onRender() until released, so a test can
// feed documents while the listener is busy. Called from pool threads.
class RecordingListener final : public MarkdownListener {
public:
    explicit RecordingListener(bool holdFirstRender = false) : m_holding(holdFirstRender) {}

    void onRender(const RenderableDocument& markdown) override {
        std::unique_lock lock(m_mutex);
        m_rendered.push_back(markdown);
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_holding; });
    }
    void onTableCopyTap(const QString& content) override { record(QStringLiteral("copy:") + content); }
    void onTableDownloadTap(const QString& content) override { record(QStringLiteral("download:") + content); }
    void onContextMenuAppear(const QString& id, const QString& selected) override {
        record(QStringLiteral("appear:") + id + QLatin1Char(':') + selected);
    }
    void onContextMenuTap(const QString& id, const QString& selected) override {
        record(QStringLiteral("tap:") + id + QLatin1Char(':') + selected);
    }

    void release() {
        std::lock_guard lock(m_mutex);
        m_holding = false;
        m_changed.notify_all();
    }
    // Waits (up to a generous bound, never part of what is checked) for a number of renders.
    bool waitForRenders(size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_rendered.size() >= count; });
    }
    bool waitForEvents(qsizetype count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_events.size() >= count; });
    }
    std::vector<RenderableDocument> rendered() const {
        std::lock_guard lock(m_mutex);
        return m_rendered;
    }
    QStringList events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    void record(const QString& event) {
        std::lock_guard lock(m_mutex);
        m_events << event;
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding;
    std::vector<RenderableDocument> m_rendered;
    QStringList m_events;
};

}  // namespace vontel::markdown::testing
