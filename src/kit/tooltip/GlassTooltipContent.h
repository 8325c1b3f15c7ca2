#pragma once

#include <QRectF>
#include <QString>

namespace vontel::kit {

// What a glass tooltip shows and how it lays its text out (font, wrapping, insets).
struct GlassTooltipContent {
    enum class Kind {
        text,     // one line at 11 pt
        note,     // wraps at up to 280 pt, 12 pt
        schedule, // breaks only at line feeds, 12 pt
        wrapped,  // wraps at up to maxWidth, 11 pt
    };

    Kind kind = Kind::text;
    QString text;
    qreal maxWidth = 0; // wrapped only

    static GlassTooltipContent makeText(const QString& text) { return {Kind::text, text, 0}; }
    static GlassTooltipContent makeNote(const QString& text) { return {Kind::note, text, 0}; }
    static GlassTooltipContent makeSchedule(const QString& text) { return {Kind::schedule, text, 0}; }
    static GlassTooltipContent makeWrapped(const QString& text, qreal maxWidth) { return {Kind::wrapped, text, maxWidth}; }

    friend bool operator==(const GlassTooltipContent& a, const GlassTooltipContent& b) {
        return a.kind == b.kind && a.text == b.text && (a.kind != Kind::wrapped || a.maxWidth == b.maxWidth);
    }
};

// What a board draws: the content and the anchor's frame in board coordinates (origin top left).
struct GlassTooltipRequest {
    GlassTooltipContent content;
    QRectF rect;

    friend bool operator==(const GlassTooltipRequest& a, const GlassTooltipRequest& b) {
        return a.content == b.content && a.rect == b.rect;
    }
};

} // namespace vontel::kit
