# Menu bar, settings and updates.

# A web address given at build time (-D<name>=https://…), empty by default; `definition` receives
# the compile definition that hands it to the code as a string.
function(vontel_web_address name doc definition)
  set(${name} "" CACHE STRING "${doc}")
  if(${name} MATCHES "[\"\\\\ ]")
    message(FATAL_ERROR "${name} must be a plain address without quotes, backslashes or spaces")
  endif()
  set(${definition} "${name}=\"${${name}}\"" PARENT_SCOPE)
endfunction()

# The address of the version feed that update checks read; empty: the build checks for no updates.
vontel_web_address(VONTEL_UPDATE_FEED_URL "Address of the update version feed (https)" feed_definition)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FeedUpdateChecker.cpp PROPERTIES
  COMPILE_DEFINITIONS "${feed_definition}")

# ICU formats the time of the last update check.
pkg_check_modules(VONTEL_MENUBAR_ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)

target_sources(vontel_menubar PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdateChecker.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeedUpdateChecker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdaterController.cpp
)
target_link_libraries(vontel_menubar PRIVATE PkgConfig::VONTEL_MENUBAR_ICU Qt6::Network)
