#!/usr/bin/env bash
# scripts/prerequisites.sh PACKAGE...: installs the Debian packages named that
# are missing, as root or through sudo; does nothing when all are there.
# Elsewhere than on Debian it says what it could not check and goes on.
set -euo pipefail

if ! command -v dpkg-query >/dev/null 2>&1; then
  echo "prerequisites: not a Debian system; make sure these are installed: $*"
  exit 0
fi
missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "prerequisites: ${missing[*]} missing, and neither root nor sudo can install them" >&2
  exit 1
fi
echo "prerequisites: installing ${missing[*]}"
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
