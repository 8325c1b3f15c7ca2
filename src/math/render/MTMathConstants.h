/*
 * Holds the rows from which the code for the math constants is generated, so that a constant is
 * named in one place. A user passes a macro taking a name and a key, and the list expands it once
 * per row; MTFontMathTable turns the axisHeight row into a method axisHeight() that reads
 * m_lengths[MTFontData::axisHeight]. A new row therefore needs an enumerator of the same name
 * there. Names and keys are separate arguments because they can differ, as in
 * fractionNumeratorDisplayStyleGapMin and FractionNumDisplayStyleGapMin. Rows have no separators
 * between them, so the passed macro must bring its own.
 */
#pragma once

// The math table's constants: accessor name and plist key. Lengths are stored in font units and
// answered in points; the three percentages are answered as fractions.
#define VONTEL_MT_LENGTH_CONSTANTS(X)                                                                    \
    X(fractionNumeratorDisplayStyleShiftUp, "FractionNumeratorDisplayStyleShiftUp")                      \
    X(fractionNumeratorShiftUp, "FractionNumeratorShiftUp")                                              \
    X(fractionDenominatorDisplayStyleShiftDown, "FractionDenominatorDisplayStyleShiftDown")              \
    X(fractionDenominatorShiftDown, "FractionDenominatorShiftDown")                                      \
    X(fractionNumeratorDisplayStyleGapMin, "FractionNumDisplayStyleGapMin")                              \
    X(fractionNumeratorGapMin, "FractionNumeratorGapMin")                                                \
    X(fractionDenominatorDisplayStyleGapMin, "FractionDenomDisplayStyleGapMin")                          \
    X(fractionDenominatorGapMin, "FractionDenominatorGapMin")                                            \
    X(fractionRuleThickness, "FractionRuleThickness")                                                    \
    X(skewedFractionHorizontalGap, "SkewedFractionHorizontalGap")                                        \
    X(skewedFractionVerticalGap, "SkewedFractionVerticalGap")                                            \
    X(superscriptShiftUp, "SuperscriptShiftUp")                                                          \
    X(superscriptShiftUpCramped, "SuperscriptShiftUpCramped")                                            \
    X(subscriptShiftDown, "SubscriptShiftDown")                                                          \
    X(superscriptBaselineDropMax, "SuperscriptBaselineDropMax")                                          \
    X(subscriptBaselineDropMin, "SubscriptBaselineDropMin")                                              \
    X(superscriptBottomMin, "SuperscriptBottomMin")                                                      \
    X(subscriptTopMax, "SubscriptTopMax")                                                                \
    X(subSuperscriptGapMin, "SubSuperscriptGapMin")                                                      \
    X(superscriptBottomMaxWithSubscript, "SuperscriptBottomMaxWithSubscript")                            \
    X(spaceAfterScript, "SpaceAfterScript")                                                              \
    X(radicalRuleThickness, "RadicalRuleThickness")                                                      \
    X(radicalExtraAscender, "RadicalExtraAscender")                                                      \
    X(radicalVerticalGap, "RadicalVerticalGap")                                                          \
    X(radicalDisplayStyleVerticalGap, "RadicalDisplayStyleVerticalGap")                                  \
    X(radicalKernBeforeDegree, "RadicalKernBeforeDegree")                                                \
    X(radicalKernAfterDegree, "RadicalKernAfterDegree")                                                  \
    X(upperLimitGapMin, "UpperLimitGapMin")                                                              \
    X(upperLimitBaselineRiseMin, "UpperLimitBaselineRiseMin")                                            \
    X(lowerLimitGapMin, "LowerLimitGapMin")                                                              \
    X(lowerLimitBaselineDropMin, "LowerLimitBaselineDropMin")                                            \
    X(axisHeight, "AxisHeight")                                                                          \
    X(mathLeading, "MathLeading")                                                                        \
    X(delimitedSubFormulaMinHeight, "DelimitedSubFormulaMinHeight")                                      \
    X(accentBaseHeight, "AccentBaseHeight")                                                              \
    X(flattenedAccentBaseHeight, "FlattenedAccentBaseHeight")                                            \
    X(displayOperatorMinHeight, "DisplayOperatorMinHeight")                                              \
    X(minConnectorOverlap, "MinConnectorOverlap")                                                        \
    X(overbarExtraAscender, "OverbarExtraAscender")                                                      \
    X(overbarRuleThickness, "OverbarRuleThickness")                                                      \
    X(overbarVerticalGap, "OverbarVerticalGap")                                                          \
    X(underbarExtraDescender, "UnderbarExtraDescender")                                                  \
    X(underbarRuleThickness, "UnderbarRuleThickness")                                                    \
    X(underbarVerticalGap, "UnderbarVerticalGap")                                                        \
    X(stackTopDisplayStyleShiftUp, "StackTopDisplayStyleShiftUp")                                        \
    X(stackTopShiftUp, "StackTopShiftUp")                                                                \
    X(stackDisplayStyleGapMin, "StackDisplayStyleGapMin")                                                \
    X(stackGapMin, "StackGapMin")                                                                        \
    X(stackBottomDisplayStyleShiftDown, "StackBottomDisplayStyleShiftDown")                              \
    X(stackBottomShiftDown, "StackBottomShiftDown")                                                      \
    X(stretchStackTopShiftUp, "StretchStackTopShiftUp")                                                  \
    X(stretchStackBottomShiftDown, "StretchStackBottomShiftDown")                                        \
    X(stretchStackGapAboveMin, "StretchStackGapAboveMin")                                                \
    X(stretchStackGapBelowMin, "StretchStackGapBelowMin")

// Kept apart from the lengths because these values do not scale with the font size: they are
// divided by 100, so 70 is answered as about 0.7. The accessor macro appends Percent to the name
// to find the enumerator, which makes scriptScaleDown read scriptScaleDownPercent and
// radicalDegreeBottomRaisePercent read a name ending in PercentPercent. In both lists each row but
// the last ends in a backslash, which must stay when rows are added. A line comment between rows
// would swallow the rows after it, since the lines are joined before comments are removed.
#define VONTEL_MT_PERCENT_CONSTANTS(X)                                                                   \
    X(radicalDegreeBottomRaisePercent, "RadicalDegreeBottomRaisePercent")                                \
    X(scriptScaleDown, "ScriptPercentScaleDown")                                                         \
    X(scriptScriptScaleDown, "ScriptScriptPercentScaleDown")
