#pragma once

#include "markdown/ui/MarkdownContext.h"

#include <QObject>

#include <optional>

class QWidget;

namespace vontel::markdown {

// A view that arrives while text animates (a list marker, a rule) fades in over the time a new
// paragraph takes, so it does not pop in beside text that is still fading. Its owner paints with
// opacity(); the fade repaints the owner until it ends.
class InsertionFade : public QObject {
    Q_OBJECT

public:
    static constexpr double kDuration = 0.5;

    InsertionFade(QWidget* owner, const MarkdownContext& context);

    qreal opacity() const;
    bool isRunning() const { return m_start.has_value(); }

private:
    bool tick();

    QWidget* m_owner;
    const MarkdownContext& m_context;
    std::optional<double> m_start;
};

}  // namespace vontel::markdown
