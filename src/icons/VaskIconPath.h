#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <QTransform>

#include <vector>

namespace vontel::icons {

// A path made only of move, line, cubic curve and close, in grid units (y down). Kept as its own
// command list because QPainterPath turns an explicit close into a line and so loses the commands
// the drawings are written in.
class VaskIconPath {
public:
    enum class Op { move, line, cubic, close };

    struct Command {
        Op op = Op::move;
        // move/line: points[0] is the point; cubic: control 1, control 2, end point; close: unused.
        QPointF points[3];

        bool operator==(const Command& other) const;
    };

    void moveTo(QPointF point);
    void lineTo(QPointF point);
    void cubicTo(QPointF control1, QPointF control2, QPointF end);
    void closeSubpath();

    const std::vector<Command>& commands() const { return m_commands; }
    bool isEmpty() const { return m_commands.empty(); }

    // Appends the commands of `other` unchanged.
    void append(const VaskIconPath& other);
    VaskIconPath transformed(const QTransform& transform) const;
    QPainterPath toPainterPath(Qt::FillRule rule = Qt::WindingFill) const;
    // The drawing notation: "M x y; L x y; C c1x c1y c2x c2y x y; Z", numbers in their shortest form.
    QString toNotation() const;

    bool operator==(const VaskIconPath& other) const = default;

private:
    std::vector<Command> m_commands;
};

} // namespace vontel::icons
