/*
 * Keeps the list of scene groups and sends made-up pointer and focus events to views. Groups are
 * appended during static initialisation and read later as a sorted copy, so the image order does
 * not depend on link order. The event helpers build on each other: a press is a hover followed by
 * a button-down.
 */
#include "Gallery.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>

namespace vontel::gallery {

namespace {

std::vector<SceneGroup>& groups() {
    // Created on first use, so a registration from another source file's static initialiser finds
    // it whatever order those run in.
    static std::vector<SceneGroup> all;
    return all;
}

} // namespace

bool registerSceneGroup(const char* group, SceneGroupFunction function) {
    groups().push_back({QString::fromUtf8(group), function});
    return true;
}

std::vector<SceneGroup> sceneGroups() {
    auto all = groups();
    std::sort(all.begin(), all.end(), [](const SceneGroup& a, const SceneGroup& b) { return a.name < b.name; });
    return all;
}

void hover(QWidget* widget) {
    const QPointF local = QRectF(widget->rect()).center();
    QEnterEvent enter(local, widget->mapTo(widget->window(), local), widget->mapToGlobal(local));
    QApplication::sendEvent(widget, &enter);
    QMouseEvent move(QEvent::MouseMove, local, widget->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void press(QWidget* widget) {
    hover(widget);
    const QPointF local = QRectF(widget->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, local, widget->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    // No release follows, so the widget is still held down when its image is taken.
    QApplication::sendEvent(widget, &down);
}

void focus(QWidget* widget) {
    widget->window()->activateWindow();
    QApplication::processEvents();
    widget->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

} // namespace vontel::gallery
