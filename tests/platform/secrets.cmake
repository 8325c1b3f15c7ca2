# The secret store against the session's real Secret Service (gnome-keyring, unlocked), and
# against a session bus that is not there.
vontel_add_test(secret_store_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/secrets/QtKeychainSecretStoreTest.cpp
  LIBS vontel_platform
  LABELS dbus)
vontel_add_test(secret_store_absent_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/secrets/SecretServiceAbsentTest.cpp
  LIBS vontel_platform vontel_providers
  ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/vontel-no-bus")
