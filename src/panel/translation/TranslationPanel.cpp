/*
 * Makes a tool window that stays on top and answers a close event with a signal, leaving the
 * window open.
 */
#include "panel/translation/TranslationPanel.h"

#include <QCloseEvent>

namespace vontel::panel {

TranslationPanel::TranslationPanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("translationPanel"));
}

void TranslationPanel::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit closeRequested();
}

} // namespace vontel::panel
