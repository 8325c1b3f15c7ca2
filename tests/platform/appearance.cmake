vontel_add_test(appearance_tests SOURCES AppearanceTest.cpp LIBS vontel_platform Qt6::Widgets Qt6::Test)
