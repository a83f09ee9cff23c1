#!/usr/bin/env bash
# The files that present the program to desktops, software centres and
# distributions, checked with the validators they use, and against the rest
# of the tree where they repeat it:
#   - the AppStream metadata: appstreamcli, pedantic, with nothing to say but
#     that it does not know the id's top-level domain (.example, the one the
#     project's contact address uses, is reserved and on no list);
#   - the desktop entry: desktop-file-validate, without even a hint;
#   - the newest release in the metadata is the program's version, dated as
#     the changelog's newest entry, so a release cannot go out described as
#     the one before;
#   - the copyright file's MIT text is the LICENSE file's.
#
#   desktop_metadata_test.sh SOURCE_DIR APP_ID VERSION
set -euo pipefail
src="$1"; id="$2"; version="$3"
metainfo="$src/packaging/$id.metainfo.xml"
desktop="$src/packaging/$id.desktop"
failed=0
fail() { echo "FAIL: $*"; failed=1; }

echo "--- appstreamcli validate --no-net --pedantic $id.metainfo.xml"
status=0
out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) || status=$?
echo "$out"
[ "$status" -eq 0 ] || fail "appstreamcli rejects the metadata"
others=$(grep -E '^[EWIP]: ' <<<"$out" | grep -vE "^I: [^ ]+ cid-maybe-not-rdns $id\$" || true)
[ -z "$others" ] || fail "appstreamcli has remarks: $others"

echo "--- desktop-file-validate $id.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects the desktop entry"
echo "$out"
[ -z "$out" ] || fail "desktop-file-validate has remarks"

# The launchable must be the desktop entry beside it, or a software centre
# offers a program it cannot start.
grep -qF "<id>$id</id>" "$metainfo" || fail "the metadata's id is not $id"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metadata does not launch $id.desktop"

newest=$(grep -m1 -oE '<release [^>]*>' "$metainfo" || true)
released=$(sed -nE 's/.*version="([^"]*)".*/\1/p' <<<"$newest")
dated=$(sed -nE 's/.*date="([^"]*)".*/\1/p' <<<"$newest")
logged=$(dpkg-parsechangelog -l "$src/packaging/changelog" -S Date)
[ "$released" = "$version" ] || fail "the newest release in the metadata is \"$released\", the program is $version"
[ "$dated" = "$(date -u -d "$logged" +%F)" ] ||
  fail "the release is dated \"$dated\", the changelog's newest entry $logged"

# The licence paragraph of the copyright file, its continuation lines
# unindented and "." lines blank, against LICENSE from its permission text on.
copyright=$(awk '/^License: MIT$/ { text = 1; next } !/^ / { text = 0 }
                 text { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' "$src/packaging/copyright")
grep -qxF 'License: MIT' "$src/packaging/copyright" || fail "the copyright file does not give MIT"
[ "$copyright" = "$(sed -n '/^Permission/,$p' "$src/LICENSE")" ] ||
  fail "the MIT text in packaging/copyright is not LICENSE's"

[ "$failed" -eq 0 ] || exit 1
echo "metadata, desktop entry and copyright ok"
