# Shared by scripts/run and scripts/test: configure and build one preset.
VONTEL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

vontel_build() {
  local preset=${1:-default}
  cmake --preset "$preset" -S "$VONTEL_ROOT" >/dev/null
  local jobs
  jobs=$(nproc 2>/dev/null || echo 2)
  cmake --build --preset "$preset" --parallel "$jobs"
}
