#!/usr/bin/env bash
# Builds Verse Keeper and starts it in run/, a working folder seeded with the sample packs.
# `--build-only` builds and stops there. The build folder is build/, the test command's is
# build-test/, so that either command may run first, any number of times.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DVK_WERROR=OFF -DVK_SANITIZE=OFF \
    -DVK_FUZZ=OFF -DVK_TESTS=OFF -DVK_BENCH=OFF >/dev/null
cmake --build "$root/build" --target versekit versekit-pack -j"$(nproc)" >/dev/null
[ "${1:-}" = "--build-only" ] && exit 0
mkdir -p "$root/run"
# Copies only: the packs under samples/ are never touched by the program.
cp -n "$root"/samples/*.PAK "$root/run/" 2>/dev/null || true
cd "$root/run"
exec "$root/build/versekit"
