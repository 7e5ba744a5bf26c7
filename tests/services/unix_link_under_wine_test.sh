#!/bin/sh
# Under Wine a save may be a Unix symbolic link, which no Windows program can make. Through the
# Windows tolvane95-save: the link stays a link, the file it names gets the new bytes, and the old
# bytes are kept among the backups.
# Usage: unix_link_under_wine_test.sh <wine-run.sh> <tolvane95-save.exe> <sample save> <scratch>
#   (Wine sets %LOCALAPPDATA% itself, so the backups are looked for in the prefix it runs in)
set -eu
wineRun=$1 cli=$2 sample=$3 scratch=$4
prefix=$("$wineRun" --prefix)
rm -rf "$scratch"
mkdir -p "$scratch/real"
cp "$sample" "$scratch/real/Flag01"
ln -s real/Flag01 "$scratch/Flag01"
windows() { printf 'Z:%s' "$1" | tr / '\\'; }

"$wineRun" "$cli" set "$(windows "$scratch/Flag01")" money=5500 hour=7

[ -L "$scratch/Flag01" ] || { echo "the link was replaced by a file"; exit 1; }
if cmp -s "$sample" "$scratch/real/Flag01"; then echo "the linked file kept its old bytes"; exit 1; fi
backup=$(ls -t "$prefix"/drive_c/users/*/AppData/Local/tolvane95-edit/backups/Flag01.* | head -n 1)
cmp "$sample" "$backup" || { echo "no backup of the old bytes"; exit 1; }
[ "$(ls -A "$scratch/real")" = Flag01 ] || { echo "stray files: $(ls -A "$scratch/real")"; exit 1; }
echo "1 passed, 0 failed"
