#pragma once

#include <QObject>
#include <QSize>

#include <functional>
#include <optional>

class QWidget;

namespace vontel::markdown {

// Reports a widget's size each time it comes on screen and whenever the size changes after
// that; a size equal to the last one reported is not reported again, so the reports end once
// the size settles. Sizes are whole pixels. Lives as a child of the widget it watches.
class SizeTracker : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(QSize)>;

    SizeTracker(QWidget* widget, Callback onChange);

    // Reports only the width (also when only the height changed).
    static SizeTracker* onWidthChange(QWidget* widget, std::function<void(int)> perform);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(QSize size);

    QWidget* m_widget;
    Callback m_onChange;
    std::optional<QSize> m_last;
};

}  // namespace vontel::markdown
