# The settings kit: symbols and values handed down the tree, controls, and the page vocabulary.
target_sources(vontel_kit PRIVATE
  settings/SettingsContext.cpp
  settings/SettingsSymbol.cpp
  settings/SystemFont.cpp
)
