#!/usr/bin/env bash
# The files installed beside the programs, checked as the desktop and Debian's tools read
# them: the desktop entry, the AppStream metainfo, the icon they both name (rendered), the
# manual pages.
# Usage: data_files_test.sh DATA_DIR
set -uo pipefail
data=$1
export LC_ALL=C.UTF-8
id=io.github.tolvane95edit.Tolvane95Edit

for tool in desktop-file-validate appstreamcli man rsvg-convert; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

desktop=$data/$id.desktop
metainfo=$data/$id.metainfo.xml
# desktop-file-validate prints hints too; only errors and warnings fail.
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
grep -E 'error|warning' <<<"$out" && fail "desktop-file-validate: $out"
appstreamcli validate --no-net "$metainfo" >/dev/null || fail "appstreamcli: $(appstreamcli validate --no-net "$metainfo")"

grep -qx "Exec=tolvane95-edit %f" "$desktop" || fail "the desktop entry does not pass the file it is given"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo has another id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo launches another desktop entry"
[[ -s $data/icons/$id.svg ]] || fail "no icon $id.svg"
# The icon renders as the icon theme will draw it, at a menu's size and a software centre's.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for size in 48 256; do
  if rsvg-convert -w "$size" -h "$size" -o "$work/icon.png" "$data/icons/$id.svg"; then
    header=$(head -c 24 "$work/icon.png" | od -An -tx1 | tr -d ' \n')
    [[ $header == 89504e47* && ${header:32:16} == "$(printf '%08x%08x' "$size" "$size")" ]] ||
      fail "the icon rendered at $size px is not a $size px PNG"
  else
    fail "the icon does not render at $size px"
  fi
done

for page in "$data"/man/*.1; do
  # man-db's own check, as lintian runs it: roff warnings, unknown macros, overfull lines.
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
  name=$(basename "$page" .1)
  MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q "^NAME" || fail "$name does not render"
done

((failures == 0)) || exit 1
echo "desktop entry, metainfo, icon and manual pages are valid"
