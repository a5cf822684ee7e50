#!/usr/bin/env bash
# Builds Verse Keeper and starts it in run/, a working folder seeded with the sample packs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release -DVK_TESTS=OFF -DVK_BENCH=OFF >/dev/null
cmake --build "$root/build" --target versekit versekit-pack -j"$(nproc)" >/dev/null
mkdir -p "$root/run"
# Copies only: the packs under samples/ are never touched by the program.
cp -n "$root"/samples/*.PAK "$root/run/" 2>/dev/null || true
cd "$root/run"
exec "$root/build/versekit"
