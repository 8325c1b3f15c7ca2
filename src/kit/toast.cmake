# The toast: one short message near the top of a screen.
target_sources(vontel_kit PRIVATE toast/Toast.cpp)
