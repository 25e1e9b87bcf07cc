#!/usr/bin/env bash
# The program in a terminal, driven through tmux: the picture appears in
# braille, a typed key ends the run after the cycle (the status line says it
# was seen), the report is printed
# on the restored screen and the terminal is sane afterwards; Ctrl+C ends a
# run at once with status 130, the terminal restored and the recording valid,
# and any other signal that ends it restores the terminal too;
# the card's text screen shows as text, centred, while the display is up.
set -uo pipefail
hgcdemo=$1
command -v tmux >/dev/null || { echo "SKIP: tmux is not installed"; exit 77; }
work=$(mktemp -d)
session=hgcdemo-test-$$
# A tmux server of the test's own, apart from any the user or another test runs.
tmux() { command tmux -S "$work/tmux.socket" "$@"; }
trap 'tmux kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; tmux capture-pane -p -t "$session" 2>/dev/null | head -60 >&2; exit 1; }

# Waits up to $2 seconds for the pane to show $1.
wait_for() {
    for _ in $(seq $(( $2 * 10 ))); do
        tmux capture-pane -p -t "$session" | grep -q -- "$1" && return 0
        sleep 0.1
    done
    return 1
}

# Runs "$@" in a fresh pane 160 wide and $pane_rows (50 unless set) high. With keep_screen set the pane has no
# alternate screen, so what the program drew last stays above what it prints after.
run_in_tmux() {
    tmux kill-session -t "$session" 2>/dev/null
    # The server starts with the session; a start that fails is tried again.
    local started=
    for _ in 1 2 3; do
        tmux new-session -d -s "$session" -x 160 -y "${pane_rows:-50}" "sleep 60" && { started=1; break; }
        sleep 0.5
    done
    [ -n "$started" ] || fail "tmux would not start"
    if [ -n "${keep_screen:-}" ]; then tmux set-option -w -t "$session" alternate-screen off; fi
    tmux respawn-pane -k -t "$session" \
        "env LANG=C.UTF-8 TERM=xterm-256color $* ; echo EXIT=\$?; stty -a | tr ' ' '\n' | grep -x -e icanon -e echo -e -icanon -e -echo | tr '\n' ' ' | sed 's/^/TTY=/'; echo; sleep 60"
}

run_in_tmux "$hgcdemo" --display terminal --speed at
wait_for '⡇' 10 || fail "no braille picture"
tmux capture-pane -p -t "$session" | grep -q 'any key ends the run' || fail "no status line"
tmux send-keys -t "$session" q
wait_for 'key seen: the run ends after this cycle' 10 || fail "the status line did not say the key was seen"
wait_for 'EXIT=' 60 || fail "the key did not end the run"
pane=$(tmux capture-pane -p -t "$session")
grep -q 'EXIT=0' <<<"$pane" || fail "exit status was not 0"
grep -q '^On  point = ffff' <<<"$pane" || fail "no report after the run"
grep -q 'Graphics demonstration complete.' <<<"$pane" || fail "no completion line"
grep -q '⡇' <<<"$pane" && fail "the picture was left on the screen"
grep -q 'TTY=icanon echo' <<<"$pane" || fail "terminal not restored: $(grep TTY= <<<"$pane")"

run_in_tmux "$hgcdemo" --display terminal --record "$work/t.gif"
wait_for '⡇' 10 || fail "no braille picture"
sleep 1
tmux send-keys -t "$session" C-c
wait_for 'EXIT=' 10 || fail "Ctrl+C did not end the run"
pane=$(tmux capture-pane -p -t "$session")
grep -q 'EXIT=130' <<<"$pane" || fail "Ctrl+C gave $(grep EXIT= <<<"$pane"), not 130"
grep -q 'TTY=icanon echo' <<<"$pane" || fail "terminal not restored after Ctrl+C"
[ "$(head -c 6 "$work/t.gif")" = GIF89a ] || fail "no recording after Ctrl+C"
if command -v identify >/dev/null; then identify "$work/t.gif" >/dev/null || fail "the recording does not decode"; fi
# Every other signal that ends the program gives the terminal back too: the
# alternate screen left, the cursor shown, echo and line editing on.
for row in USR1:138 USR2:140 ALRM:142 TERM:143; do
    signal=${row%:*} status=${row#*:}
    run_in_tmux "$hgcdemo" --display terminal
    wait_for '⡇' 10 || fail "no braille picture before SIG$signal"
    # The pane's shell runs env, which becomes the program.
    program=$(pgrep -P "$(tmux display-message -p -t "$session" '#{pane_pid}')" | head -1)
    [ -n "$program" ] || fail "the program's process was not found"
    kill -s "$signal" "$program"
    wait_for 'EXIT=' 10 || fail "SIG$signal did not end the run"
    pane=$(tmux capture-pane -p -t "$session")
    grep -q "EXIT=$status" <<<"$pane" || fail "SIG$signal gave $(grep EXIT= <<<"$pane"), not $status"
    grep -q 'TTY=icanon echo' <<<"$pane" || fail "echo and line editing not restored after SIG$signal"
    grep -q '⡇' <<<"$pane" && fail "the picture was left on the screen after SIG$signal"
    modes=$(tmux display-message -p -t "$session" 'alternate screen #{alternate_on}, cursor #{cursor_flag}')
    [ "$modes" = "alternate screen 0, cursor 1" ] || fail "after SIG$signal: $modes"
done
echo "the terminal restored after SIGUSR1, SIGUSR2, SIGALRM and SIGTERM"
# The timeline: --start-at opens the run paused there, the status line giving
# the moment; Right steps a frame, Home goes to the first, F12 goes on.
run_in_tmux "$hgcdemo" --display terminal --start-at 3
wait_for 'paused at 3.00 s, frame 150' 20 || fail "--start-at 3 did not open paused at 3.00 s"
tmux send-keys -t "$session" Right
wait_for 'paused at 3.02 s, frame 151' 10 || fail "Right did not step a frame"
# Home as an xterm sends it in its keypad mode (tmux would send its own).
tmux send-keys -t "$session" -l $'\eOH'
wait_for 'paused at 0.02 s, frame 1;' 10 || fail "Home did not go to the first frame"
tmux send-keys -t "$session" F12
wait_for 'any key ends the run after this cycle' 10 || fail "F12 did not go on"
tmux send-keys -t "$session" C-c
wait_for 'EXIT=' 10 || fail "Ctrl+C did not end the timeline's run"
echo "timeline: --start-at 3, a frame on, the first frame, and on again"
# A run at the PC's own speed that ends at once: text mode holds the report for
# a few frames before the terminal is given back. The kept screen shows it
# centred (40 columns in), apart from the copy on standard output at column 0.
keep_screen=1 run_in_tmux "$hgcdemo" --display terminal --cycles 0
wait_for 'EXIT=' 30 || fail "the run did not end"
pane=$(tmux capture-pane -p -S - -t "$session")
grep -q 'EXIT=0' <<<"$pane" || fail "exit status was not 0"
for line in 'On  point = ffff' 'Graphics demonstration complete\.'; do
    grep -q "^ \{40\}$line" <<<"$pane" || fail "the text screen did not show '$line' as text"
done
# Looking inside the card, in a pane with room for the panel under the
# picture: paused at 5 s, the panel lists the registers and the moment; F11
# shows the banks (another picture, the panel staying), F11 twice more the
# card's picture again, as it was.
pane_rows=64 run_in_tmux "$hgcdemo" --display terminal --start-at 5
wait_for 'paused at 5.00 s' 20 || fail "--start-at 5 did not open paused"
wait_for 'R0  35h horizontal total' 5 || fail "no panel under the picture"
# The panel's lines are drawn one after another: the frame's comes late.
wait_for '^frame 250 at 4.995 s' 5 || fail "the panel does not give the frame shown"
# The pane as it stands once drawing is done: two captures alike.
picture=$(tmux capture-pane -p -t "$session")
for _ in $(seq 20); do
    sleep 0.1
    again=$(tmux capture-pane -p -t "$session")
    [ "$again" = "$picture" ] && break
    picture=$again
done
tmux send-keys -t "$session" F11
for _ in $(seq 50); do [ "$(tmux capture-pane -p -t "$session")" != "$picture" ] && break; sleep 0.1; done
banks=$(tmux capture-pane -p -t "$session")
[ "$banks" != "$picture" ] || fail "F11 did not change the view"
grep -q 'R0  35h horizontal total' <<<"$banks" || fail "the panel went with the view"
tmux send-keys -t "$session" F11 F11
for _ in $(seq 50); do [ "$(tmux capture-pane -p -t "$session")" = "$picture" ] && break; sleep 0.1; done
[ "$(tmux capture-pane -p -t "$session")" = "$picture" ] || fail "F11 three times is not the picture again"
tmux send-keys -t "$session" q
echo "inside the card: the panel under the picture; F11 shows the banks and, twice more, the picture again"
echo PASS
