# Menu bar, settings and updates, part of vontel_app (included from src/app/CMakeLists.txt).

# The address of the version feed that update checks read; empty: the build checks for no updates.
set(VONTEL_UPDATE_FEED_URL "" CACHE STRING "Address of the update version feed (https)")
if(VONTEL_UPDATE_FEED_URL MATCHES "[\"\\\\ ]")
  message(FATAL_ERROR "VONTEL_UPDATE_FEED_URL must be a plain address without quotes, backslashes or spaces")
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/FeedUpdateChecker.cpp PROPERTIES
  COMPILE_DEFINITIONS "VONTEL_UPDATE_FEED_URL=\"${VONTEL_UPDATE_FEED_URL}\"")

# ICU formats the time of the last update check.
pkg_check_modules(VONTEL_MENUBAR_ICU REQUIRED IMPORTED_TARGET icu-i18n icu-uc)

target_sources(vontel_app PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/UpdateChecker.h
  ${CMAKE_CURRENT_LIST_DIR}/UpdateFeed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FeedUpdateChecker.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UpdaterController.cpp
)
target_link_libraries(vontel_app PRIVATE PkgConfig::VONTEL_MENUBAR_ICU Qt6::Network)
