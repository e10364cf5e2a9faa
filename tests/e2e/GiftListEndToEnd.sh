#!/usr/bin/env bash
# Copies the program into a fresh folder, starts it under Xvfb, adds a gift through the
# dialog, closes the main window as a window manager would, and checks the gift list
# file's bytes; a second start and close must write the very same file.
set -euo pipefail
program=$1 send_wm_delete=$2 expected=$3

work=$(mktemp -d)
xvfb=0 app=0
cleanup() {
    [[ $app -ne 0 ]] && kill "$app" 2>/dev/null || true
    [[ $xvfb -ne 0 ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$program" "$work/wichtelkiste"
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
exec 3>&-
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
[[ -s $work/display ]] || fail "Xvfb did not start"
export DISPLAY=:$(cat "$work/display")
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
unset LANG LC_NUMERIC

start() {
    "$work/wichtelkiste" &
    app=$!
    main=$(timeout 20 xdotool search --sync --onlyvisible --name '^Wichtelkiste 2001$' | head -n 1)
    [[ -n $main ]] || fail "the main window did not appear"
}

close_and_wait() {
    "$send_wm_delete" "$main"
    for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$app" 2>/dev/null && fail "the program did not end after the close request"
    wait "$app" || fail "the program ended with an error"
    app=0
}

start
sleep 0.5
# The new-gift button is the toolbar's first button, at 0,2 with 23 x 22 pixels.
xdotool mousemove --window "$main" 11 13 click 1
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name '^Geschenkeigenschaften$' | head -n 1)
[[ -n $dialog ]] || fail "the dialog did not appear"
xdotool windowfocus --sync "$dialog" || true
sleep 0.3
# The focus starts in the gift name; Tab walks the edits; Enter inserts.
xdotool type --delay 30 'Buch'
xdotool key Tab
xdotool type --delay 30 'Anna'
xdotool key Tab
xdotool type --delay 30 'Laden'
xdotool key Tab
xdotool type --delay 30 'rot'
xdotool key Tab
xdotool type --delay 30 '12.5'
xdotool key Return
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Geschenkeigenschaften$' >/dev/null 2>&1 || break
    sleep 0.1
done
close_and_wait

file=$work/Geschenke.wkx
[[ -f $file ]] || fail "closing did not write Geschenke.wkx"
cmp -s "$file" "$expected" || { diff <(od -c "$expected") <(od -c "$file") | head -20; fail "unexpected file content"; }

# A second start reads the gift back; its close writes the same bytes again.
start
sleep 0.5
close_and_wait
cmp -s "$file" "$expected" || fail "the second close changed the file"
[[ ! -e $work/Geschenke.wkx.bak ]] || fail "the file was not read at the second start"
echo "PASS: gift added through the dialog, written at close and read back"
