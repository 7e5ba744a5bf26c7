#!/usr/bin/env bash
# The installer as a user runs it, under Wine on a display, in a prefix as wineboot makes it: a
# silent install for the current user puts the programs, the read-me and the licence in
# %LOCALAPPDATA%\Programs\tolvane95-edit, a Start-menu shortcut and the user's own Uninstall
# key, and the installed programs run; the silent uninstall, waited for, then leaves nothing of
# it behind but the user's settings and backups.
# Run by wine-window-run.sh (WINE_WINDOW_PREFIX=plain), which sets DISPLAY, WINEPREFIX and WINE.
# Usage: installer_test.sh INSTALLER BUILT_SAVE_EXE
set -euo pipefail
installer=$1 built=$2
here=$(dirname "$0")
command -v xdotool >/dev/null || { echo "skipped: xdotool is not installed"; exit 77; }

fail() {
  echo "FAIL: $*"
  exit 1
}
windows_path() { "$WINE" winepath -w "$1" 2>/dev/null | tr -d '\r'; }
unix_path() { "$WINE" winepath -u "$1" 2>/dev/null | tr -d '\r'; }
# A folder of the user's as Windows names it (LOCALAPPDATA, APPDATA), on the Linux side.
folder() { unix_path "$("$WINE" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')"; }
registry() { "$WINE" reg "$@" >/dev/null 2>&1; }

uninstallKey='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\tolvane95-edit'
settingsKey='HKCU\Software\Pelmora\TOLVANE95_EDIT'
local=$(folder LOCALAPPDATA)
dir=$local/Programs/tolvane95-edit
shortcut="$(folder APPDATA)/Microsoft/Windows/Start Menu/Programs/Tolvane for Windows95 エディタ.lnk"
backup=$local/tolvane95-edit/backups/Flag01.20260101-000000
[ -n "$local" ] || fail "no %LOCALAPPDATA% in the prefix"

# Nothing left from a run that stopped half-way; the user's settings and a backup of theirs.
rm -rf "$dir" "$shortcut"
registry delete "$uninstallKey" /f || true
registry add "$settingsKey" /v FontSize /t REG_DWORD /d 0 /f
mkdir -p "$(dirname "$backup")"
printf 'the old save' >"$backup"

# An installation that fails half-way takes back what it wrote: here the programs are larger
# than a file-size limit allows (SIGXFSZ ignored, so a write past it fails as on a full disk).
status=0
(
  trap '' XFSZ
  ulimit -f 1024
  "$WINE" "$installer" /S
) || status=$?
[ "$status" -ne 0 ] || fail "an install that could not write its files reported success"
[ ! -e "$dir" ] || fail "a failed install left $(ls -A "$dir" | tr '\n' ' ')"
[ ! -e "$shortcut" ] || fail "a failed install left its shortcut"
registry query "$uninstallKey" && fail "a failed install left its Uninstall key"
echo "a failed install: exit code $status, nothing left"

"$WINE" "$installer" /S || fail "the silent install ended with $?"
for file in tolvane95-edit.exe tolvane95-save.exe README.txt LICENSE.txt uninstall.exe; do
  [ -s "$dir/$file" ] || fail "$file is not in $dir"
done
cmp -s "$built" "$dir/tolvane95-save.exe" || fail "the installed tolvane95-save.exe is not the one built"
[ -s "$shortcut" ] || fail "no Start-menu shortcut"
# The shortcut names the installed editor, and its icon there.
LC_ALL=C grep -aq 'Programs\\tolvane95-edit\\tolvane95-edit.exe' "$shortcut" ||
  fail "the shortcut does not start the installed editor"
query=$("$WINE" reg query "$uninstallKey" 2>/dev/null | tr -d '\r') || fail "no Uninstall key for the user"
for value in DisplayName DisplayVersion InstallLocation UninstallString QuietUninstallString \
  DisplayIcon; do
  grep -q "^ *$value " <<<"$query" || fail "the Uninstall key has no $value"
done
grep -q 'uninstall.exe' <<<"$(grep UninstallString <<<"$query")" || fail "UninstallString: $query"
registry query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\tolvane95-edit' &&
  fail "an Uninstall key for all users"
echo "installed: $(ls "$dir" | tr '\n' ' ')"

help=$("$WINE" "$dir/tolvane95-save.exe" --help 2>&1) || fail "the installed tolvane95-save.exe --help ended with $?"
grep -q '^Usage:' <<<"$help" || fail "the installed tolvane95-save.exe --help printed no usage"
bash "$here/window_start_test.sh" "$dir/tolvane95-edit.exe" || fail "the installed editor"

# Waited for: with _?= the uninstaller runs where it is, not from a copy in %TEMP%.
"$WINE" "$dir/uninstall.exe" /S "_?=$(windows_path "$dir")" || fail "the silent uninstall ended with $?"
# The uninstaller cannot remove itself while it runs (on Windows; Wine may let it).
left=$(ls -A "$dir" 2>/dev/null || true)
[ -z "$left" ] || [ "$left" = uninstall.exe ] || fail "left in $dir: $left"
[ ! -e "$shortcut" ] || fail "the shortcut is left"
registry query "$uninstallKey" && fail "the Uninstall key is left"
registry query "$settingsKey" /v FontSize || fail "the uninstaller removed the settings"
[ "$(cat "$backup" 2>/dev/null)" = 'the old save' ] || fail "the uninstaller removed the backups"
echo "uninstalled: settings and backups kept"

rm -rf "$dir" "$(dirname "$backup")"
registry delete "$settingsKey" /f || true
echo "1 passed, 0 failed"
