/*
 * Stacks a warning icon, the failure's message and one button, each centred, and runs the given
 * action when the button is clicked. The message and the button's title are fixed at construction,
 * so a changed failure or language needs a new view.
 */
#include "panel/content/ErrorView.h"

#include "markdown/style/Typography.h"
#include "panel/content/BorderedButton.h"
#include "panel/content/SpacedText.h"
#include "widgets/theme/PhIcon.h"
#include "widgets/theme/Theme.h"

#include <QVBoxLayout>

namespace vontel::panel {

namespace {
constexpr int kMessageFontSize = 12;
}

ErrorView::ErrorView(const QString& message, const QString& buttonTitle, std::function<void()> action,
                     QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    layout->setSpacing(kSpacing);

    auto* icon = new widgets::PhIcon(QStringLiteral("warning-fill"), kIconSize, this);
    icon->setForeground(widgets::Theme::Amber::solid());
    layout->addWidget(icon, 0, Qt::AlignHCenter);

    // The text takes the column's whole width and centres its lines itself, so a long message can
    // wrap; the icon and button are centred by the layout instead.
    m_message = new SpacedText(message, markdown::Typography::systemFont(kMessageFontSize, QFont::Normal),
                               widgets::Theme::Neutral::textLow(), 1, 0, this);
    m_message->setAlignment(Qt::AlignHCenter);
    // The reason is reachable by Tab, and the button says what it answers.
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setFocusPolicy(Qt::TabFocus);
    layout->addWidget(m_message);

    m_button = new BorderedButton(buttonTitle, this);
    m_button->setObjectName(QStringLiteral("errorButton"));
    m_button->setAccessibleDescription(message);
    // The view keeps the action inside the connection; an empty one makes the click do nothing.
    connect(m_button, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
}

} // namespace vontel::panel
