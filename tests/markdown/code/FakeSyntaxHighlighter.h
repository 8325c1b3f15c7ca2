#pragma once

#include "markdown/highlight/SyntaxHighlighter.h"

#include <QPointer>

#include <vector>

namespace vontel::markdown::testing {

// A highlighter that answers only when the test says so, keeping the real one's promise: an
// answer reaches the completion only while the receiver exists.
class FakeSyntaxHighlighter final : public SyntaxHighlighter {
public:
    struct Pending {
        HighlightRequest request;
        QPointer<QObject> receiver;
        Completion completion;
    };

    void highlight(HighlightRequest request, QObject* receiver, Completion completion) override {
        m_pending.push_back({std::move(request), receiver, std::move(completion)});
    }

    const std::vector<Pending>& pending() const { return m_pending; }
    QStringList pendingCodes() const {
        QStringList codes;
        for (const Pending& p : m_pending)
            codes << p.request.code;
        return codes;
    }

    // Answers the oldest request: the code coloured as one run, or a failure.
    void answerNext(bool succeed = true, const QString& language = QStringLiteral("python")) {
        Pending next = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        std::optional<HighlightedCode> result;
        if (succeed) {
            result = HighlightedCode{next.request.code, {}, language, QColor(Qt::red), true};
            if (!next.request.code.isEmpty()) {
                HighlightRun run;
                run.length = int(next.request.code.size());
                run.color = Qt::red;
                result->runs.push_back(run);
            }
        }
        if (next.receiver)
            next.completion(result);
    }

private:
    std::vector<Pending> m_pending;
};

}  // namespace vontel::markdown::testing
