#pragma once

#include "markdown/style/Color.h"

namespace vontel::markdown {

// The Markdown renderer's named colours, each a light/dark pair. Their values live in
// ColorTokens.cpp, in one table.
namespace ColorTokens {

Color stone350();                      // Static/Stone/350
Color accent600();                     // Theme/Accent/600
Color buttonForegroundRest();          // Theme/Component/Button/Foreground/rest
Color codeBlockBackground750();        // Theme/Component/CodeBlock/Background/750
Color codeBlockForegroundHeader();     // Theme/Component/CodeBlock/Foreground/header
Color tableBackgroundHeader();         // Theme/Component/Table/Background/header
Color foregroundPrimary450();          // Theme/Foreground/Primary/450
Color foregroundPrimary750();          // Theme/Foreground/Primary/750
Color foregroundPrimary800();          // Theme/Foreground/Primary/800
Color overlayBlack5();                 // Theme/Overlay/Black/5
Color strokeDefault250();              // Theme/Stroke/Default/250
Color strokeDefault300();              // Theme/Stroke/Default/300
Color strokeMuted300();                // Theme/Stroke/Muted/300

}  // namespace ColorTokens

}  // namespace vontel::markdown
