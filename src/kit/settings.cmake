# The settings kit: symbols and values handed down the tree, controls, and the page vocabulary.
target_sources(vontel_kit PRIVATE
  settings/EasedValue.cpp
  settings/KitLabel.cpp
  settings/LiteralTitle.cpp
  settings/PanelBackground.cpp
  settings/SettingsAboutView.cpp
  settings/SettingsButton.cpp
  settings/SettingsContext.cpp
  settings/SettingsGroup.cpp
  settings/SettingsHairline.cpp
  settings/SettingsIconButton.cpp
  settings/SettingsMenu.cpp
  settings/SettingsLinkRow.cpp
  settings/SettingsMenuButton.cpp
  settings/SettingsPage.cpp
  settings/SettingsPlate.cpp
  settings/SettingsRow.cpp
  settings/SettingsShell.cpp
  settings/SettingsSymbol.cpp
  settings/SettingsTextField.cpp
  settings/SettingsToggle.cpp
  settings/SettingsValue.cpp
  settings/SettingsWindow.cpp
  settings/SystemFont.cpp
)
