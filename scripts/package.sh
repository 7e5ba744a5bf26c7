#!/usr/bin/env bash
# Builds the Debian package (Release, preset "package"), checks what it ships as the desktop
# and Debian's tools read it, then, as root, installs it, uses the installed programs and
# removes it again.
set -euo pipefail
cd "$(dirname "$0")/.."

id=io.github.tolvane95edit.Tolvane95Edit
package=tolvane95-edit

bash scripts/setup.sh
cmake --preset package
cmake --build --preset package -j "$(nproc)"
rm -f build/package/"$package"_*.deb
cpack --preset package
deb=$(ls build/package/"$package"_*.deb)
echo "== $deb"
dpkg-deb --info "$deb"

work=$(mktemp -d)
installed=
cleanup() {
  if [ -n "$installed" ]; then dpkg -r "$package" >/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# What the package ships, checked before it is installed anywhere.
dpkg-deb -x "$deb" "$work/root"
shipped=$work/root/usr
for file in bin/tolvane95-edit bin/tolvane95-save \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/icons/hicolor/scalable/apps/$id.svg \
  share/man/man1/tolvane95-edit.1.gz share/man/man1/tolvane95-save.1.gz \
  share/bash-completion/completions/tolvane95-save share/doc/$package/copyright; do
  [ -s "$shipped/$file" ] || { echo "the package lacks /usr/$file"; exit 1; }
done
desktop-file-validate "$shipped/share/applications/$id.desktop"
# Validates the metainfo together with the desktop entry and icon it points to.
appstreamcli validate-tree --no-net "$work/root"
for page in "$shipped"/share/man/man1/*.1.gz; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "$(basename "$page"): $warnings"; exit 1; }
done

if command -v lintian >/dev/null; then
  # Left open for a decision that is not the package's to make: a maintainer with a real
  # address (the changelog needs one too).
  lintian --fail-on error --suppress-tags bogus-mail-host,no-changelog "$deb"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: the package was built and checked, but is not installed"
  exit 0
fi

dpkg -i "$deb"
installed=1
[ "$(command -v tolvane95-edit)" = /usr/bin/tolvane95-edit ] || { echo "tolvane95-edit is not on PATH"; exit 1; }
help=$(/usr/bin/tolvane95-save --help)
grep -q '^Usage:' <<<"$help" || { echo "the installed tolvane95-save --help prints no usage"; exit 1; }
/usr/bin/tolvane95-save show samples/Flag01 >/dev/null
desktop-file-validate /usr/share/applications/$id.desktop
[ -s /usr/share/icons/hicolor/scalable/apps/$id.svg ] || { echo "the icon is not installed"; exit 1; }
for page in tolvane95-edit tolvane95-save; do
  [ "$(man -w "$page")" = /usr/share/man/man1/$page.1.gz ] || { echo "man does not find $page"; exit 1; }
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "man $page: $warnings"; exit 1; }
done
# bash-completion loads the completion on demand, by the program's name (its loader answers
# 124, "try again", when it found one).
loaded=$(bash -c 'source /usr/share/bash-completion/bash_completion
                  _completion_loader tolvane95-save; complete -p tolvane95-save')
grep -q _tolvane95_save <<<"$loaded" || { echo "bash-completion does not load the completion"; exit 1; }
# The installed window starts and shows itself on an X server of its own (the program has no
# hook to exit by itself; it is ended once its window is there). Its settings and its
# single-instance lock stay in a folder of its own, so an editor the user has open does not
# stop it.
mkdir -m 700 "$work/home" "$work/runtime"
pids=()
source scripts/x-display.sh
start_display "$work" || { echo "Xvfb did not start"; exit 1; }
HOME=$work/home XDG_CONFIG_HOME=$work/home/config \
  XDG_STATE_HOME=$work/home/state XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb \
  /usr/bin/tolvane95-edit 2>/dev/null &
editor=$!
window=$(timeout 60 \
  xdotool search --sync --onlyvisible --name '^Tolvane for' 2>/dev/null | head -n 1 || true)
kill "$editor" "${pids[@]}" 2>/dev/null || true
wait "$editor" "${pids[@]}" 2>/dev/null || true
[ -n "$window" ] || { echo "the installed tolvane95-edit did not show its window"; exit 1; }

dpkg -r "$package"
installed=
[ ! -e /usr/bin/tolvane95-edit ] || { echo "dpkg -r left /usr/bin/tolvane95-edit"; exit 1; }
echo "== $deb: built, checked, installed, used and removed"
