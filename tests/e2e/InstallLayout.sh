#!/usr/bin/env bash
# Installs the build into a fresh prefix (with a blank in its name) and checks the layout:
# the program in lib/wichtelkiste/ with a launcher link in bin/, wkx, a valid desktop entry
# and the icon in every size; then starts the program through the link and stops it, so it
# saves its gift list beside the real executable.
set -euo pipefail
build=$1

work=$(mktemp -d)
app=0
cleanup() {
    [[ $app -ne 0 ]] && kill -KILL "$app" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/mein prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

program=$prefix/lib/wichtelkiste/wichtelkiste
[[ -f $program && -x $program ]] || fail "no executable in lib/wichtelkiste/"
[[ -L $prefix/bin/wichtelkiste ]] || fail "bin/wichtelkiste is not a link"
[[ $(readlink "$prefix/bin/wichtelkiste") == ../lib/wichtelkiste/wichtelkiste ]] \
    || fail "bin/wichtelkiste points to $(readlink "$prefix/bin/wichtelkiste")"
[[ -x $prefix/bin/wkx ]] || fail "no wkx in bin/"
"$prefix/bin/wkx" --help >/dev/null || fail "the installed wkx does not run"

entry=$prefix/share/applications/wichtelkiste.desktop
[[ -f $entry ]] || fail "no desktop entry"
desktop-file-validate "$entry" || fail "the desktop entry is not valid"
value() { sed -n "s/^$1=//p" "$entry"; }
[[ $(value Type) == Application ]] || fail "Type=$(value Type)"
[[ $(value Name) == Wichtelkiste ]] || fail "Name=$(value Name)"
[[ $(value Comment) == *Geschenke* ]] || fail "Comment is not German: $(value Comment)"
[[ $(value Categories) == Office\; ]] || fail "Categories=$(value Categories)"
[[ $(value Icon) == wichtelkiste ]] || fail "Icon=$(value Icon)"
[[ $(value Exec) == "\"$prefix/bin/wichtelkiste\"" ]] || fail "Exec=$(value Exec)"

# A PNG's width and height stand big-endian at bytes 16 to 23.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'; }
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/wichtelkiste.png
    [[ -f $icon ]] || fail "no ${size}x${size} icon"
    [[ $(png_size "$icon") == "${size}x${size}" ]] || fail "$icon is $(png_size "$icon")"
done
[[ -f $prefix/share/icons/hicolor/scalable/apps/wichtelkiste.svg ]] || fail "no scalable icon"

# Started through the link, the program keeps its list beside the real executable.
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$prefix/bin/wichtelkiste" &
app=$!
# Stop it once it watches SIGTERM (bit 15 of the caught signals), as a desktop session would.
for _ in $(seq 100); do
    caught=$(sed -n 's/^SigCgt:\s*//p' "/proc/$app/status" 2>/dev/null || true)
    [[ -n $caught ]] && (( (16#$caught >> 14) & 1 )) && break
    sleep 0.1
done
kill -TERM "$app"
wait "$app" || fail "the installed program ended with an error"
app=0
[[ -f $prefix/lib/wichtelkiste/Geschenke.wkx ]] || fail "no gift list beside the executable"
[[ ! -e $prefix/bin/Geschenke.wkx ]] || fail "the gift list went beside the link"
echo "PASS: installed layout, desktop entry, icons; the list lives in lib/wichtelkiste/"
