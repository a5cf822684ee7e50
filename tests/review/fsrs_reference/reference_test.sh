#!/usr/bin/env bash
# One check against FSRS's reference implementations, both sides in WORK:
#   replay   ts-fsrs schedules random review sequences; our replay must match it
#   fit      fsrs-rs and our optimiser fit the simulated learner's history; ours must come
#            within 1 % of its log loss
# Usage: reference_test.sh replay|fit NPM_DIR WORK CHECKER
# Exit 77 (skipped) when install.sh could not install them, with its reason.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
kind="$1" npm="$2" work="$3" checker="$4"
if [ ! -f "$npm/installed" ]; then
    reason="$(cat "$npm/skipped" 2>/dev/null || echo "the reference implementations were not installed")"
    echo "SKIPPED: $reason"
    [ "${VK_REQUIRE_REFERENCE:-0}" = 1 ] && exit 1
    exit 77
fi
echo "against $(cat "$npm/installed")"
rm -rf "$work"
mkdir -p "$work"
case "$kind" in
replay)
    node "$here/ts_fsrs_replay.mjs" "$npm" "$work/expected.txt" 20000 2027
    "$checker" replay "$work/expected.txt"
    ;;
fit)
    "$checker" history "$work/history.txt"
    "$checker" fit "$work/history.txt" "$work/ours.txt"
    node "$here/fsrs_rs_fit.mjs" "$npm" "$work/history.txt" "$work/ours.txt" "$work/theirs.txt"
    "$checker" compare "$work/history.txt" "$work/ours.txt" "$work/theirs.txt"
    ;;
*)
    echo "unknown check: $kind"
    exit 2
    ;;
esac
