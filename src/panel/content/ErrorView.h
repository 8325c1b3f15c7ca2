#pragma once

#include <QWidget>

#include <functional>

namespace vontel::panel {

class BorderedButton;
class SpacedText;

// A failure in the result area: a warning sign, the message as it came (plain text, lines
// centred) and one button (retry, or open the settings when nothing is configured), stacked and
// centred with 12 points above and below. Main thread.
class ErrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;
    static constexpr int kVerticalPadding = 12;
    static constexpr qreal kIconSize = 24;

    ErrorView(const QString& message, const QString& buttonTitle, std::function<void()> action,
              QWidget* parent = nullptr);

    SpacedText* message() const { return m_message; }
    BorderedButton* button() const { return m_button; }

private:
    SpacedText* m_message;
    BorderedButton* m_button;
};

} // namespace vontel::panel
