# The desktop's secret store: qtkeychain over the Secret Service (its plaintext fallback stays off),
# and an in-memory fake for tests.
find_package(Qt6Keychain REQUIRED)
target_sources(vontel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/secrets/QtKeychainSecretStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fake/FakeSecretStore.cpp
)
target_link_libraries(vontel_platform PRIVATE Qt6Keychain::Qt6Keychain)
