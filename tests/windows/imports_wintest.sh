#!/usr/bin/env bash
# Every Windows program of the build, voxa.exe included once it exists,
# imports from Windows' own DLLs alone: no mingw runtime DLL has to ship
# beside it.
#   imports_wintest.sh BUILD_DIR
set -uo pipefail
build="$1"
system='^(kernel32|user32|gdi32|winmm|comdlg32|comctl32|shell32|shlwapi|ole32|oleaut32|advapi32|msvcrt|windowscodecs|uxtheme|version|api-ms-win-[a-z0-9-]+)\.dll$'
failures=0 checked=0
for exe in "$build"/voxa.exe "$build"/tests/*.exe; do
  [ -f "$exe" ] || continue
  checked=$((checked + 1))
  dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ {print $3}')
  [ -n "$dlls" ] || { echo "FAIL: $exe: no imports read"; failures=$((failures + 1)); }
  for dll in $dlls; do
    echo "${dll,,}" | grep -Eq "$system" ||
      { echo "FAIL: $(basename "$exe") imports $dll"; failures=$((failures + 1)); }
  done
done
[ $checked -gt 0 ] || { echo "FAIL: no programs in $build"; exit 1; }
echo "$checked programs checked"
exit $((failures > 0))
