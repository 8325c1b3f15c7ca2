/*
 * Adds up the panel's fixed rows and the result area, whose height is its content's held between
 * the mode's minimum and the room left over.
 */
#include "panel/content/PopupLayout.h"

#include <algorithm>
#include <cmath>

namespace vontel::panel::PopupLayout {

namespace {
constexpr double kGrammarMinimum = 72;
constexpr double kTranslationMinimum = 112;
} // namespace

double minimumResultAreaHeight(ToolPanelMode mode) {
    return mode == ToolPanelMode::grammar ? kGrammarMinimum : kTranslationMinimum;
}

double resultAreaHeight(ToolPanelMode mode, double resultContentHeight, double maximumPanelHeight,
                        bool canShowFollowUpInput) {
    const double minimum = minimumResultAreaHeight(mode);
    const double allowance = canShowFollowUpInput ? kFollowUpAllowance : 0;
    // For a maximum of 500 with the follow-up row, 500 - 221 - 45 leaves a cap of 234. For 300
    // only 34 would be left, so translation's minimum of 112 becomes the cap.
    const double cap = std::max(minimum, std::floor(maximumPanelHeight - kFixedHeight - allowance));
    const double wanted = std::max(resultContentHeight, minimum);
    return std::min(wanted, cap);
}

double contentHeight(ToolPanelMode mode, bool hasResultArea, double resultContentHeight, double maximumPanelHeight,
                     bool canShowFollowUpInput) {
    // Without a result area its divider goes too.
    double height = kFixedHeight - (hasResultArea ? 0 : kDividerHeight);
    if (hasResultArea)
        height += resultAreaHeight(mode, resultContentHeight, maximumPanelHeight, canShowFollowUpInput);
    if (canShowFollowUpInput)
        height += kFollowUpAllowance;
    return height;
}

} // namespace vontel::panel::PopupLayout
