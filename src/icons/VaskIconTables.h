#pragma once

#include <cstddef>
#include <cstdint>

// The layout of the constant tables that vontel_icongen writes from the drawing file.
// Only VaskIcon.cpp reads them; everyone else goes through the functions of VaskIcon.h.
namespace vontel::icons::tables {

struct Command {
    char op; // 'M', 'L', 'C' or 'Z'
    double values[6]; // M/L: x y; C: c1x c1y c2x c2y x y
};

struct Gradient {
    double startX, startY, endX, endY;
    const std::uint32_t* colors;
    std::size_t colorCount;
    const double* locations;
    std::size_t locationCount;
};

struct Layer {
    std::uint32_t firstCommand;
    std::uint32_t commandCount;
    bool filled;
    bool stroked;
    bool evenOdd;
    double opacity;
    bool hasFillRGB;
    std::uint32_t fillRGB;
    int gradient; // index into kGradients, or -1
};

struct Icon {
    const char* rawValue;
    const char* sfSymbol; // nullptr when the icon has no comparable system symbol
    int firstLayer[3]; // per weight (outline, fill, duotone); -1 when the icon lacks it
    std::size_t layerCount[3];
};

extern const Command kCommands[];
extern const Gradient kGradients[];
extern const Layer kLayers[];
extern const Icon kIcons[];

} // namespace vontel::icons::tables
