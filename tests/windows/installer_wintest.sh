#!/usr/bin/env bash
# The installer script built around the program, then, in the test prefix:
#   silently (/S): the files, the settings folder with the preset pictures,
#     the Start-menu entry to the program and the uninstall entry with its
#     icon, version, publisher and size appear; the silent uninstaller takes
#     them away again and leaves the settings;
#   as a user clicks through it: the wizard's pages one after the other
#     (welcome, licence, folder, progress, finish), each a different picture,
#     and the finish page's offer, left ticked, starts the installed meter
#     with its icon; the uninstaller's own two pages remove it.
#   installer_wintest.sh PREFIX SOURCE_DIR VOXA.exe WORK_DIR VERSION   (WINE_RUN: wine-run.sh)
set -uo pipefail
prefix="$1"; source="$2"; built="$3"; work="$4/installer"; version="$5"
rm -rf "$work"; mkdir -p "$work"
cp "$built" "$(dirname "$built")/voxa.ico" "$work/"
makensis -V2 -DSOURCE_DIR="$source" -DBUILD_DIR="$work" -DOUTFILE="$work/voxa-setup-test.exe" \
  "$source/packaging/windows/voxa.nsi" || { echo "FAIL: makensis"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pids=()
cleanup() {
  for p in "${pids[@]}"; do pkill -P "$p" 2>/dev/null; kill "$p" 2>/dev/null; done
  # The uninstaller runs as a copy of itself that no runner started here
  # owns: a wizard left open ends with the prefix's processes.
  if [ -n "${DISPLAY:-}" ] && [ -n "$(window_named "Corvane Voice Meter (Setup|Uninstall)")" ]; then
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null
  fi
  wait 2>/dev/null
}
trap cleanup EXIT
program="$prefix/drive_c/Program Files/Corvane Voice Meter"
settings="$prefix/drive_c/ProgramData/Fernhollow/Corvane"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Corvane Voice Meter.lnk"
# As the registry file writes it, every backslash doubled.
export KEY='Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\CorvaneVoiceMeter'

# NSIS ends the uninstaller's caption with a blank.
window_named() { timeout 10 xdotool search --onlyvisible --name "^$1 *\$" 2>/dev/null | head -1; }
until_true() {  # until_true SECONDS COMMAND...: retries every 0.2 s
  local end=$((SECONDS + $1)); shift
  until "$@"; do
    [ $SECONDS -ge $end ] && return 1
    sleep 0.2
  done
}
settle() { WINEPREFIX="$prefix" /usr/lib/wine/wineserver -w; }
# The uninstall entry's values as the prefix's machine registry holds them
# once the wine server has written it out: one "NAME"=VALUE a line.
uninstall_entry() {
  awk 'index($0, "[" ENVIRON["KEY"] "]") == 1 { inside = 1; next } /^\[/ { inside = 0 } inside && /^"/' \
    "$prefix/system.reg"
}
value() { uninstall_entry | sed -n "s/^\"$1\"=//p"; }

"$WINE_RUN" "$prefix" "$work/voxa-setup-test.exe" /S; code=$?
settle
[ $code -eq 0 ] || fail "installer exit code $code"
for f in voxa.exe graphic.bmp Basic.bmp VOXA.bmp "VOXA RADIO.jpg" Help/index.html Uninstall.exe; do
  [ -f "$program/$f" ] || fail "not installed: $f"
done
cmp -s "$program/voxa.exe" "$built" || fail "the installed program differs from the built one"
for f in Basic.bmp VOXA.bmp "VOXA RADIO.jpg"; do
  cmp -s "$settings/$f" "$source/assets/$f" || fail "preset picture missing in the settings folder: $f"
done
[ -f "$menu" ] || fail "no Start-menu entry"
strings -e l "$menu" | grep -q 'Corvane Voice Meter\\voxa.exe' ||
  grep -aq 'Corvane Voice Meter\\voxa.exe' "$menu" || fail "the Start-menu entry does not start the program"

# The entry Windows lists under installed programs.
[ "$(value DisplayName)" = '"Corvane Voice Meter"' ] || fail "DisplayName $(value DisplayName)"
[ "$(value DisplayIcon)" = '"C:\\Program Files\\Corvane Voice Meter\\voxa.exe,0"' ] ||
  fail "DisplayIcon $(value DisplayIcon)"
[ "$(value DisplayVersion)" = "\"$version\"" ] || fail "DisplayVersion $(value DisplayVersion), the project is at $version"
[ "$(value Publisher)" = '"Fernhollow"' ] || fail "Publisher $(value Publisher)"
[ "$(value QuietUninstallString)" = '"\"C:\\Program Files\\Corvane Voice Meter\\Uninstall.exe\" /S"' ] ||
  fail "QuietUninstallString $(value QuietUninstallString)"
# The size in KiB, as the folder takes it on disk give or take the files'
# last blocks.
size=$(value EstimatedSize | sed -n 's/^dword://p')
on_disk=$(du -s --apparent-size -k "$program" | cut -f1)
if [ -z "$size" ]; then
  fail "no EstimatedSize"
elif [ $((16#$size)) -lt $((on_disk * 9 / 10)) ] || [ $((16#$size)) -gt $((on_disk * 11 / 10 + 8)) ]; then
  fail "EstimatedSize $((16#$size)) KiB, the folder holds $on_disk KiB"
fi

# A settings file the user's program wrote, which the uninstaller must keep.
echo "[Input]" > "$settings/voxa.ini"
"$WINE_RUN" "$prefix" "$program/Uninstall.exe" /S; code=$?
settle
[ $code -eq 0 ] || fail "uninstaller exit code $code"
[ ! -e "$program" ] || fail "program folder left after uninstalling: $(ls "$program")"
[ ! -e "$menu" ] || fail "Start-menu entry left after uninstalling"
[ -z "$(uninstall_entry)" ] && ! grep -qF "[$KEY]" "$prefix/system.reg" ||
  fail "uninstall entry left after uninstalling"
[ -f "$settings/voxa.ini" ] && [ -f "$settings/Basic.bmp" ] || fail "the uninstaller removed the settings"

# The wizard, driven as a user does: Enter, typed into the wizard's window,
# presses each page's default button. A page counts as shown once the
# window's picture has changed and then held still for a moment.
: "${DISPLAY:?the test desktop is not running (scripts/test starts it)}"
picture() {  # picture WINDOW: a checksum of the window's top, where each page names itself
  # (below it a caret blinks on some pages)
  [ -n "$1" ] || return 1
  timeout 10 import -window "$1" -crop 10000x60+0+0 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
press_enter() { xdotool windowactivate --sync "$1" key Return 2>/dev/null; }
next_page() {  # next_page WINDOW LAST [SECONDS]: waits for a picture other than LAST, held for 1 s
  local seen="" held=0 end=$((SECONDS + ${3:-30}))
  while [ $SECONDS -lt $end ]; do
    local now; now=$(picture "$1")
    if [ -n "$now" ] && [ "$now" != "$2" ] && [ "$now" = "$seen" ]; then
      held=$((held + 1)); [ $held -ge 4 ] && { echo "$now"; return 0; }
    else
      held=0
    fi
    seen="$now"
    sleep 0.25
  done
  return 1
}
# VOXA_SHOTS=DIR keeps a picture of each page there, to look at.
keep_shot() {  # keep_shot WINDOW NAME
  [ -n "${VOXA_SHOTS:-}" ] || return 0
  mkdir -p "$VOXA_SHOTS" && import -window "$1" "$VOXA_SHOTS/$2.png" 2>/dev/null || true
}
rm -f "$settings/voxa.ini"
(cd "$work" && exec "$WINE_RUN" "$prefix" "$work/voxa-setup-test.exe") &
pids+=($!)
setup=""
until_true 30 eval 'setup=$(window_named "Corvane Voice Meter Setup"); [ -n "$setup" ]' ||
  { fail "no wizard window"; exit 1; }
shown=$(next_page "$setup" "") || { fail "the welcome page did not settle"; exit 1; }
keep_shot "$setup" 1-welcome
n=2
for page in licence folder progress; do
  press_enter "$setup"
  shown=$(next_page "$setup" "$shown") || { fail "no $page page after Enter"; exit 1; }
  [ $page = progress ] || keep_shot "$setup" "$n-$page"
  n=$((n + 1))
done
# The progress page names itself anew once everything is installed.
until_true 60 test -f "$program/Uninstall.exe" || fail "the wizard installed nothing"
shown=$(next_page "$setup" "$shown" 10) || shown=$(picture "$setup")
keep_shot "$setup" 4-progress
press_enter "$setup"
shown=$(next_page "$setup" "$shown") || { fail "no finish page after the progress page"; exit 1; }
keep_shot "$setup" 5-finish
# Finish, with the offer to start the meter left ticked.
press_enter "$setup"
meter=""
until_true 30 eval 'meter=$(window_named VOXA); [ -n "$meter" ]' || fail "the finish page did not start the meter"
if [ -n "$meter" ]; then
  xprop -id "$meter" _NET_WM_ICON | grep -q 'Icon (16 x 16)' || fail "the meter's window has no icon of its own"
  until_true 30 eval 'wmctrl -i -c "$meter" 2>/dev/null; sleep 1; [ -z "$(window_named VOXA)" ]' ||
    fail "the meter did not close"
fi
until_true 30 eval '[ -z "$(window_named "Corvane Voice Meter Setup")" ]' || fail "the wizard stayed open"

(exec "$WINE_RUN" "$prefix" "C:\\Program Files\\Corvane Voice Meter\\Uninstall.exe") &
pids+=($!)
remover=""
until_true 30 eval 'remover=$(window_named "Corvane Voice Meter Uninstall"); [ -n "$remover" ]' ||
  { fail "no uninstaller window"; exit 1; }
shown=$(next_page "$remover" "") || fail "the uninstaller's page did not settle"
press_enter "$remover"
shown=$(next_page "$remover" "$shown") || fail "the uninstaller did not finish"
press_enter "$remover"
until_true 30 eval '[ ! -e "$program/voxa.exe" ] && [ -z "$(window_named "Corvane Voice Meter Uninstall")" ]' ||
  fail "the uninstaller's wizard left the program"
settle
[ -f "$settings/voxa.ini" ] || fail "the meter the wizard started left no settings"

[ $failures -eq 0 ] && echo "installer: all checks passed"
exit $((failures > 0))
