#pragma once

#include "state/ToolPanelMode.h"

#include <QSize>

namespace vontel::panel {

// The panel content's fixed measures and the rule that sizes its result area, in points. Pure
// values, so the rule is checked without a display.
namespace PopupLayout {

inline constexpr double kHeaderHeight = 42;
// The place an icon button takes in a row; its fill reaches beyond it.
inline constexpr QSize kIconButtonFrame{20, 20};
inline constexpr double kEditorHeight = 132;
inline constexpr double kToolbarHeight = 44;
inline constexpr double kFollowUpHeight = 44;
inline constexpr double kDividerHeight = 1;
inline constexpr double kDividerOpacity = 0.5;
inline constexpr double kMinimumWidth = 440;
inline constexpr double kRowPadding = 12;
inline constexpr double kRowSpacing = 6;
// The three fixed rows and the three dividers above the editor, the toolbar and the result area.
inline constexpr double kFixedHeight = kHeaderHeight + kEditorHeight + kToolbarHeight + 3 * kDividerHeight;
// The follow-up row and its divider.
inline constexpr double kFollowUpAllowance = kFollowUpHeight + kDividerHeight;
// What the result area's content is taken to measure until it reports.
inline constexpr double kInitialResultContentHeight = 88;

double minimumResultAreaHeight(ToolPanelMode mode);

// The result area's height: its content's, at least the mode's minimum, at most what keeps the
// whole panel within maximumPanelHeight (never below the minimum, where the panel scrolls).
double resultAreaHeight(ToolPanelMode mode, double resultContentHeight, double maximumPanelHeight,
                        bool canShowFollowUpInput);

// The natural height of the whole content for the rows present.
double contentHeight(ToolPanelMode mode, bool hasResultArea, double resultContentHeight, double maximumPanelHeight,
                     bool canShowFollowUpInput);

} // namespace PopupLayout

} // namespace vontel::panel
