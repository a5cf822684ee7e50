#!/usr/bin/env bash
# Installs FSRS's reference implementations, ts-fsrs and fsrs-rs's Node binding at the versions
# package.json pins, into DEST (a folder of the build, never the system).
# Exit 0 installed, 77 skipped (no npm, or the registry out of reach: the reason is kept in
# DEST/skipped for the checks to tell), 1 failed. With VK_REQUIRE_REFERENCE=1 (CI sets it) a
# skip is a failure: the checks must have run there.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dest="$1"
mkdir -p "$dest"
rm -f "$dest/skipped"

skip() {
    echo "$1" >"$dest/skipped"
    echo "SKIPPED: $1"
    if [ "${VK_REQUIRE_REFERENCE:-0}" = 1 ]; then
        echo "VK_REQUIRE_REFERENCE=1: the checks against the reference implementations must run"
        exit 1
    fi
    exit 77
}

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    skip "node and npm are not installed (scripts/deps.sh installs them)"
fi
if cmp -s "$here/package.json" "$dest/package.json" && [ -f "$dest/installed" ]; then
    echo "installed already: $(cat "$dest/installed")"
    exit 0
fi
rm -f "$dest/installed"
cp "$here/package.json" "$dest/package.json"
log="$dest/install.log"
# npm's cache and logs stay in the build too.
export npm_config_cache="$dest/cache" npm_config_update_notifier=false
# A registry out of reach gives up within a minute or two, and a package already in npm's
# cache is not fetched again.
if ! npm install --prefix "$dest" --no-audit --no-fund --no-package-lock --prefer-offline \
        --fetch-timeout=30000 --fetch-retries=1 >"$log" 2>&1; then
    cat "$log"
    reason="$(grep -m1 -oE 'E(NOTFOUND|AI_AGAIN|CONNREFUSED|CONNRESET|TIMEDOUT|NETUNREACH|HOSTUNREACH)[^"]*' "$log" | head -c 200)"
    [ -n "$reason" ] && skip "the npm registry could not be reached ($reason)"
    echo "npm could not install the reference implementations"
    exit 1
fi
versions="$(cd "$dest" && node -e '
    const r = require("module").createRequire(process.cwd() + "/package.json");
    r("ts-fsrs");
    r("@open-spaced-repetition/binding");
    const v = (n) => JSON.parse(require("fs").readFileSync(`node_modules/${n}/package.json`)).version;
    console.log(`ts-fsrs ${v("ts-fsrs")}, @open-spaced-repetition/binding ${v("@open-spaced-repetition/binding")}, node ${process.version}`);
')" || { cat "$log"; echo "the reference implementations do not load"; exit 1; }
echo "$versions" >"$dest/installed"
echo "installed: $versions"
