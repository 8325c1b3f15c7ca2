# Glass tooltips: per-anchor delays, the board that draws one bubble over a window, the dismiss bus.
target_sources(vontel_kit PRIVATE
  WorkScheduler.cpp
  tooltip/GlassTooltipBubble.cpp
  tooltip/GlassTooltipEmitter.cpp
  tooltip/GlassTooltipOverlay.cpp
  tooltip/GlassTooltipTimer.cpp
  tooltip/TooltipDismiss.cpp
  tooltip/TooltipLines.cpp
)
