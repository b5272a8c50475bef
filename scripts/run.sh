#!/usr/bin/env bash
# Installs what is missing, builds the configurator and starts it from its portable program
# folder (build/release/program: the executable with LANGUAGE, MASTER and PROJECTS beside it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc)" --target Tesselon_EtherCAT_Master
program=build/release/program/Tesselon_EtherCAT_Master
mkdir -p build/release/program/LANGUAGE build/release/program/MASTER build/release/program/PROJECTS
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: start it under Xvfb with  xvfb-run -a -s '-screen 0 1280x1024x24' $program"
  exit 1
fi
exec "$program" "$@"
