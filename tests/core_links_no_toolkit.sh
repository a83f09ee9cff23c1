#!/usr/bin/env bash
# Fails when the given program loads any toolkit, window-system, sound-server
# or JPEG library, directly or through another library.
set -euo pipefail
program="$1"
libs="$(ldd "$program")"
echo "$libs"
if grep -Ei 'libQt|libX11|libxcb|libpulse|libjpeg|libturbojpeg|libGL|libwayland' <<<"$libs"; then
  echo "FAIL: $program links a toolkit library" >&2
  exit 1
fi
# The check itself must see a real list: a program linked against the C++
# library shows it.
grep -q 'libstdc++' <<<"$libs"
