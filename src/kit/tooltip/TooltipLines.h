#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

namespace vontel::kit {

// Where a tooltip's text breaks into lines. Words break as text does in the interface language
// (between words, between ideographs). An address or a path (a run of URL characters holding a
// slash) stays whole on a line of its own when it fits there; when it does not, it breaks only
// before a slash that starts a segment ("https://host" | "/v1" | "/chat"), never after "https://"
// and never inside a name, and a segment wider than the line is left whole. A plain word wider than
// the line breaks between characters. Pure functions; any thread.
class TooltipLines {
public:
    // The width of a run of text as drawn on one line.
    using Advance = std::function<qreal(QStringView)>;

    // The lines of one paragraph (no line feeds) laid out in `width`, without their trailing spaces.
    static QStringList lines(const QString& paragraph, qreal width, const Advance& advance);
    // The widest line of lines(paragraph, width): more than `width` only where an address or a path
    // has a segment that no break may split.
    static qreal widestLine(const QString& paragraph, qreal width, const Advance& advance);

    TooltipLines() = delete;
};

} // namespace vontel::kit
