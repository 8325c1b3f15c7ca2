/*
 * Gives out colour tokens as references to palette steps, so a token owns no colour and follows
 * whatever its step holds. Two tokens have no step and build their own colour in a function-local
 * static, which is made on first call and stays valid for the life of the program. The shadow
 * lists are built anew and returned by value.
 */
#include "widgets/theme/Theme.h"

namespace vontel::widgets::Theme {

const Color& Panel::bg() {
    static const Color clear(Qt::transparent, Qt::transparent);
    return clear;
}

const Color& Neutral::bgSubtle() { return Color::sandA2(); }
const Color& Neutral::bgElement() { return Color::sandA3(); }
const Color& Neutral::bgHover() { return Color::sandA4(); }
const Color& Neutral::bgActive() { return Color::sandA5(); }
const Color& Neutral::borderStrong() { return Color::sand7(); }
const Color& Neutral::textLow() { return Color::sand11(); }
const Color& Neutral::textHigh() { return Color::sand12(); }

const Color& Green::bgSubtle() { return Color::greenA2(); }
const Color& Green::bgInteractive() { return Color::greenA3(); }
const Color& Green::bgHover() { return Color::greenA4(); }
const Color& Green::solid() { return Color::green9(); }
const Color& Green::textLow() { return Color::green11(); }
const Color& Green::textHigh() { return Color::green12(); }

const Color& Red::bgSubtle() { return Color::redA2(); }
const Color& Red::solid() { return Color::red9(); }
const Color& Red::textLow() { return Color::red11(); }
const Color& Red::textHigh() { return Color::red12(); }

const Color& Blue::solid() { return Color::blue9(); }
const Color& Blue::textLow() { return Color::blue11(); }

// The pair is an opaque cream and a dark grey at 26 percent alpha, through which the surface below
// shows.
const Color& Amber::bgSubtle() {
    static const Color warm(QColor(250, 246, 233), QColor::fromRgbF(60 / 255.f, 60 / 255.f, 54 / 255.f, 0.26f));
    return warm;
}
const Color& Amber::solid() { return Color::amber9(); }
const Color& Amber::textLow() { return Color::amber11(); }

// Values fill ShadowSpec in field order: colour, blur radius, x, y. The second layer therefore
// blurs by 3 and sits 1 point lower.
ShadowLayers Shadow::cardLight() {
    return {
        {QColor::fromRgbF(79 / 255.f, 52 / 255.f, 34 / 255.f, 0.32f), 0.3, 0, 0},
        {QColor::fromRgbF(79 / 255.f, 52 / 255.f, 34 / 255.f, 0.035f), 3, 0, 1},
    };
}

ShadowLayers Shadow::cardDark() {
    return {
        {QColor::fromRgbF(1, 1, 1, 0.32f), 0.5, 0, 0},
        {QColor::fromRgbF(66 / 255.f, 71 / 255.f, 76 / 255.f, 0.06f), 4, 0, 4},
        {QColor(12, 12, 12), 24, 0, 8},
    };
}

} // namespace vontel::widgets::Theme
