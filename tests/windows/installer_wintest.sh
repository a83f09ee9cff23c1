#!/usr/bin/env bash
# The installer script built around the program (or a stand-in of the
# tests' own where the build has none), then installed and uninstalled
# silently with /S in the test prefix: the files, the settings folder with
# the preset pictures and the Start-menu entry appear, and the uninstaller
# leaves the settings.
#   installer_wintest.sh PREFIX SOURCE_DIR PROGRAM.exe WORK_DIR   (WINE_RUN: wine-run.sh)
set -uo pipefail
prefix="$1"; source="$2"; standin="$3"; work="$4/installer"
rm -rf "$work"; mkdir -p "$work"
cp "$standin" "$work/voxa.exe"
makensis -V2 -DSOURCE_DIR="$source" -DBUILD_DIR="$work" -DOUTFILE="$work/voxa-setup-test.exe" \
  "$source/packaging/windows/voxa.nsi" || { echo "FAIL: makensis"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
program="$prefix/drive_c/Program Files/Corvane Voice Meter"
settings="$prefix/drive_c/ProgramData/Fernhollow/Corvane"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvane Voice Meter.lnk"

"$WINE_RUN" "$prefix" "$work/voxa-setup-test.exe" /S; code=$?
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
[ $code -eq 0 ] || fail "installer exit code $code"
for f in voxa.exe graphic.bmp Basic.bmp VOXA.bmp "VOXA RADIO.jpg" Help/index.html Uninstall.exe; do
  [ -f "$program/$f" ] || fail "not installed: $f"
done
cmp -s "$program/voxa.exe" "$standin" || fail "the installed program differs from the built one"
for f in Basic.bmp VOXA.bmp "VOXA RADIO.jpg"; do
  cmp -s "$settings/$f" "$source/assets/$f" || fail "preset picture missing in the settings folder: $f"
done
[ -f "$menu" ] || fail "no Start-menu entry"

# A settings file the user's program wrote, which the uninstaller must keep.
echo "[Input]" > "$settings/voxa.ini"
"$WINE_RUN" "$prefix" "$program/Uninstall.exe" /S; code=$?
WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w
[ $code -eq 0 ] || fail "uninstaller exit code $code"
[ ! -e "$program" ] || fail "program folder left after uninstalling: $(ls "$program")"
[ ! -e "$menu" ] || fail "Start-menu entry left after uninstalling"
[ -f "$settings/voxa.ini" ] && [ -f "$settings/Basic.bmp" ] || fail "the uninstaller removed the settings"

[ $failures -eq 0 ] && echo "installer: all checks passed"
exit $((failures > 0))
