#pragma once

#include "platform/Appearance.h"

#include <QColor>

namespace vontel::widgets {

// An appearance-dependent colour: one value that resolves to its light or its dark variant each
// time something is drawn with it, so a light/dark switch recolours every view without rebuilding
// any. Immutable; safe to copy and read on any thread. The 25 palette steps the panel reads are
// static members, each made once on first use and shared.
class Color {
public:
    Color(const QColor& light, const QColor& dark) : m_light(light), m_dark(dark) {}

    QColor light() const { return m_light; }
    QColor dark() const { return m_dark; }
    QColor resolved(platform::Appearance appearance) const {
        return appearance == platform::Appearance::dark ? m_dark : m_light;
    }
    // Against the process-wide appearance at this moment; the value to paint with.
    QColor resolved() const;

    bool operator==(const Color& other) const { return m_light == other.m_light && m_dark == other.m_dark; }

    static const Color& amber9();
    static const Color& amber11();
    static const Color& blue9();
    static const Color& blue11();
    // The same opaque value as blue9.
    static const Color& blueA9();
    static const Color& green9();
    static const Color& green11();
    static const Color& green12();
    static const Color& greenA2();
    static const Color& greenA3();
    static const Color& greenA4();
    static const Color& red9();
    static const Color& red11();
    static const Color& red12();
    static const Color& redA2();
    static const Color& sand7();
    static const Color& sand9();
    static const Color& sand11();
    static const Color& sand12();
    static const Color& sandA2();
    static const Color& sandA3();
    static const Color& sandA4();
    static const Color& sandA5();
    static const Color& sandA9();
    static const Color& sandA12();

private:
    QColor m_light;
    QColor m_dark;
};

} // namespace vontel::widgets
