#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
set -euo pipefail
packages=(g++ cmake make pkg-config clang-format libncurses-dev libasound2-dev libcups2-dev
          cups libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev locales
          libcli11-dev nlohmann-json3-dev libutf8proc-dev libsword-dev sword-text-kjv sword-text-web sword-text-sparv clang libclang-rt-14-dev
          dpkg-dev lintian groff mandoc man-db bash-completion)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js and npm install FSRS's reference implementations for the tests, into the build.
# A Node.js from elsewhere (with its own npm) will do: Debian's packages only where none is.
command -v node >/dev/null && command -v npm >/dev/null || missing+=(nodejs npm)
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
# On a new machine another apt process may hold its locks for a while: wait for it rather
# than fail (the lists lock of an update is retried, dpkg's lock has a time-out of its own).
apt=($sudo apt-get -o DPkg::Lock::Timeout=600)
for attempt in $(seq 60); do
    "${apt[@]}" update -qq && break
    [ "$attempt" -eq 60 ] && exit 1
    sleep 10
done
DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
