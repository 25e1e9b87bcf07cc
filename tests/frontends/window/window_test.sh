#!/usr/bin/env bash
# The program in a real window on a virtual X display: the card's picture is
# found in a capture of the window, in the phosphor's colour, filling the
# largest 4:3 rectangle; the screenshot hotkey saves the card's picture and
# does not end the run; a key ends it after the cycle; SIGTERM at once (143).
# With no desktop the run goes on without the window, unless SDL_VIDEODRIVER
# asks for a driver that shows nothing by name.
# Once the run is over the window stays on the final text screen, its title
# saying so, the report held back until it closes; F12 there saves what a GIF
# recording of the run ends on; a key closes it, and SIGTERM still ends it.
# The window's own drawing and OpenGL's show it alike.
# Under a window manager (openbox), the title, read from _NET_WM_NAME and
# WM_NAME, says the speed, a pause and a key seen and the end, in the C locale
# and UTF-8 ones; a paused window says so over the picture; a run paused for 3 s
# records the same GIF as one that was not; turbo ends a run sooner than real
# time; the help shows over the picture; 20 quick F12s save 20 files; a
# signal ends a paused run. --start-at opens a run paused at the frame
# --screenshot-at picks, the frame-step keys step a frame each, and Right
# Ctrl+C copies the moment's command line. The afterglow shows in the window alone: a run
# with it records the same GIF as one without, and so does one shown as the banks. On the window's own surface and through OpenGL
# the help and a note show over the picture and leave it as it was when
# they go. Right Ctrl+B shows the card's memory as --view banks does, Right
# Ctrl+R the card's panel.
set -uo pipefail
hgcdemo=$1
if [ "${2:-}" != --inside ]; then
    # --help lists the window's options in every build: ask the build itself,
    # through a video driver SDL lacks, so that a window build gives up at once,
    # having loaded the window's module and SDL with it.
    said=$(SDL_VIDEODRIVER=no-such-driver "$hgcdemo" --display window --fast --cycles 0 2>&1 >/dev/null)
    grep -q 'this build has no window' <<<"$said" && { echo "SKIP: built without the window"; exit 77; }
    grep -q 'cannot use the window display: no window: ' <<<"$said" ||
        { echo "FAIL: the window's module did not load: $said" >&2; exit 1; }
    # A run that shows no window loads no SDL.
    loaded=$(LD_DEBUG=libs "$hgcdemo" --display none --fast --cycles 1 2>&1 >/dev/null | grep -o 'find library=[^ ;]*' | sort -u)
    grep -q 'libc\.so' <<<"$loaded" || { echo "FAIL: LD_DEBUG showed no libraries loaded: $loaded" >&2; exit 1; }
    grep -qi 'sdl' <<<"$loaded" && { echo "FAIL: a headless run loaded SDL: $loaded" >&2; exit 1; }
    echo "window's module loaded for the window; headless: $(wc -l <<<"$loaded") libraries, none of them SDL"
    for tool in xvfb-run xdotool xwd xwininfo convert compare xprop openbox; do
        command -v $tool >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
    done
    # No desktop: DISPLAY names a server that is not running. SDL would fall
    # back on its offscreen driver, a window nobody sees waiting for a key;
    # the run goes on with no display instead and ends by itself, saying so
    # in one line that names the desktop (and no library's line besides,
    # though XDG_RUNTIME_DIR is unset, as Wayland's library would complain).
    dead=90
    while [ -e /tmp/.X11-unix/X$dead ] || [ -e /tmp/.X$dead-lock ]; do dead=$((dead + 1)); done
    said=$(env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:$dead timeout 20 "$hgcdemo" \
        --display window --fast --cycles 0 </dev/null 2>&1 >/dev/null)
    status=$?
    [ $status -eq 0 ] || { echo "FAIL: with no desktop the run gave status $status: $said" >&2; exit 1; }
    [ "$said" = "hgcdemo: cannot use the window display: the desktop :$dead (DISPLAY) cannot be opened; using no display instead" ] ||
        { echo "FAIL: with no desktop the run did not say so in one line: $said" >&2; exit 1; }
    # A driver that shows nothing, asked for by name, is used: the window waits for its key until SIGTERM.
    said=$(mktemp)
    SDL_VIDEODRIVER=dummy "$hgcdemo" --display window --fast --cycles 0 </dev/null >/dev/null 2>"$said" &
    pid=$!
    sleep 1
    kill -TERM $pid
    wait $pid
    status=$?
    grep -q 'cannot use' "$said" && { echo "FAIL: the dummy driver, asked for, was refused: $(cat "$said")" >&2; rm -f "$said"; exit 1; }
    rm -f "$said"
    [ $status -eq 143 ] || { echo "FAIL: the dummy driver's window gave status $status" >&2; exit 1; }
    echo "no desktop: no display instead; the dummy driver asked for: used"
    # xvfb-run stops the X server without waiting for it: wait here until it
    # has removed its lock file, so the test leaves nothing in /tmp.
    server=$(mktemp -d)
    trap 'rm -rf "$server"' EXIT
    xvfb-run -a -s "-screen 0 1600x1200x24" bash "$0" "$hgcdemo" --inside "$server/display"
    status=$?
    if [ -s "$server/display" ]; then
        lock=/tmp/.X$(cat "$server/display")-lock
        for _ in $(seq 50); do [ -e "$lock" ] || break; sleep 0.1; done
    fi
    exit $status
fi
echo "${DISPLAY#:}" >"$3"
# Under LeakSanitizer: the GL driver that SDL loads and unloads again leaves
# allocations no module can be named for; leaks are looked for elsewhere.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}detect_leaks=0"
work=$(mktemp -d)
pid=
manager=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; [ -n "$manager" ] && kill "$manager" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; cat "$work/err" >&2 2>/dev/null; exit 1; }
cd "$work"
# A window manager, as a desktop has: openbox, reading _NET_WM_NAME for the
# title it shows, with none of the user's settings.
XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache openbox --sm-disable >openbox.log 2>&1 &
manager=$!
for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' || fail "openbox did not start: $(cat openbox.log)"
# Waits for the screenshot hotkey's PNG and names it in $shot.
await_screenshot() {
    for _ in $(seq 100); do shot=$(ls hgcdemo-*.png 2>/dev/null | head -1); [ -n "$shot" ] && return; sleep 0.1; done
    fail "F12 saved no screenshot${1:+ $1}"
}
# Waits up to $2 seconds for the window of the run $pid to be titled as $1
# matches, and names it in $window. The title is read as window managers read
# it: _NET_WM_NAME, and WM_NAME for the older ones, each UTF-8 text.
await_title() {
    local said=
    for _ in $(seq $(( $2 * 10 ))); do
        window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -1)
        if [ -n "$window" ]; then
            said=$(LC_ALL=C.UTF-8 xprop -id "$window" _NET_WM_NAME WM_NAME 2>/dev/null)
            local matched=0
            for property in _NET_WM_NAME WM_NAME; do
                sed -n "s/^$property(UTF8_STRING) = \"\(.*\)\"\$/\1/p" <<<"$said" | grep -qE -- "$1" && matched=$((matched + 1))
            done
            [ $matched -eq 2 ] && return
        fi
        sleep 0.1
    done
    fail "no window titled '$1'${3:+: $3} (its properties: ${said:-none})"
}
capture() { xwd -silent -id "$window" | convert xwd:- "$1" || fail "cannot capture the window"; }
# Waits up to 5 s for the window to differ from $1 in more than $2 pixels, or, with $2 = 0, in none.
await_capture() {
    for _ in $(seq 50); do
        capture now.png
        differing=$(compare -metric AE "$1" now.png null: 2>&1)
        if [ "$2" -gt 0 ]; then [ "${differing%.*}" -gt "$2" ] 2>/dev/null && return; else [ "$differing" = 0 ] && return; fi
        sleep 0.1
    done
    fail "$3 (the window differs from before in $differing pixels)"
}
# The pause's note over the paused picture, where notes go (16,16, at twice
# the card's scale, 41 characters): text in the phosphor's own colour on a
# backdrop that dims the picture under it to a quarter. Prints the pixels of
# the ink and the other bright ones.
pause_note_shown() {
    convert "$1" -crop 672x44+16+16 +repage -format %c histogram:info:- | awk '
        match($0, /\( *[0-9]+, *[0-9]+, *[0-9]+/) {
            split(substr($0, RSTART + 1, RLENGTH - 1), channel, ",")
            if (channel[1] == 65 && channel[2] == 255 && channel[3] == 0) ink += $1
            else if (channel[1] + channel[2] + channel[3] > 120) bright += $1
        }
        END { printf "%d, %d\n", ink, bright; exit !(ink > 1000 && bright == 0) }'
}
seconds_since() { awk -v start="$1" -v now="$(date +%s.%N)" 'BEGIN { printf "%.2f", now - start }'; }
# Presses key $1 in the ended window: it closes, the program exits 0, and the report follows.
# The key goes down in the window and is let go wherever the focus has gone:
# xdotool, finding the window gone before the key's release, would leave it
# held down on the display, repeating into the next run's window.
close_ended() {
    xdotool keydown --window "$window" "$1"
    xdotool keyup "$1"
    timeout 20 tail --pid=$pid -f /dev/null ||
        fail "a key did not close the ended window (still there: $(LC_ALL=C.UTF-8 xprop -id "$window" WM_NAME 2>&1))"
    wait $pid
    status=$?
    [ $status -eq 0 ] || fail "the ended window closed with status $status"
    grep -q '^On  point = ffff' out && grep -q '^Thank you for watching' out || fail "no report after the window closed"
}

"$hgcdemo" --display window --speed at >out 2>err &
pid=$!
await_title '^hgcdemo.*at 8 MHz$' 20 "no window appeared"
# The window is 1440 x 1080 on this screen: 720 x 348 blown up 2 x 3 fills it.
# Back at the card's size, a capture should show the card's picture: few
# pixels differ, those the card drew between the hotkey and the capture.
# Some scenes leave the screen dark, and some change it quickly: try again
# until a capture falls on a steady, lit picture. The window's note of the
# screenshot sits over the top rows, which are left out.
matched=
for attempt in $(seq 30); do
    sleep 0.3
    rm -f hgcdemo-*.png
    xdotool key --window "$window" F12
    capture window.png
    await_screenshot
    [ "$(identify -format %wx%h "$shot")" = 720x348 ] || fail "the screenshot is not 720 x 348"
    [ "$(identify -format %wx%h window.png)" = 1440x1080 ] || fail "window is $(identify -format %wx%h window.png)"
    # Black most of all, and the green phosphor; smoothing mixes the two at edges.
    colours=$(convert window.png -format %c histogram:info:- | sort -rn)
    head -1 <<<"$colours" | grep -q '#000000' || fail "black is not the background: $(head -3 <<<"$colours")"
    grep -qi '#41FF00' <<<"$colours" || continue
    convert window.png -filter box -resize '720x348!' -crop 720x300+0+48 +repage -threshold 50% -colorspace gray window-small.png
    convert "$shot" -crop 720x300+0+48 +repage -threshold 50% -colorspace gray shot-small.png
    differing=$(compare -metric AE window-small.png shot-small.png null: 2>&1)
    lit=$(convert shot-small.png -format '%[fx:int(mean*w*h)]' info:)
    if [ "$lit" -gt 100 ] && [ "${differing%.*}" -lt 2500 ]; then matched=yes; break; fi
done
echo "card picture: ${lit:-0} lit pixels; window differs in ${differing:-?} of 216000 (attempt $attempt)"
[ -n "$matched" ] || fail "no capture showed the card's picture"
kill -0 $pid 2>/dev/null || fail "the screenshot hotkey ended the run"

xdotool key --window "$window" space
ended='^hgcdemo.*ended: any key closes$'
await_title "$ended" 60 "the key did not end the run"
kill -0 $pid 2>/dev/null || fail "the window closed when the run ended"
close_ended space

# A fast run that ends at once, recorded: its end waits in the window too.
rm -f hgcdemo-*.png
"$hgcdemo" --display window --fast --cycles 0 --record end.gif >out 2>err &
pid=$!
await_title "$ended" 20 "a fast run's end is not shown"
[ ! -s out ] || fail "the report came while the window was still open"
xdotool key --window "$window" F12
await_screenshot "of the ended run"
kill -0 $pid 2>/dev/null || fail "the screenshot hotkey closed the ended window"
[ "$(identify -format %wx%h "$shot")" = 720x350 ] || fail "the text screen's screenshot is not 720 x 350"
close_ended q
# The GIF's last frame and the screenshot share the top 348 rows, which hold
# the report; they may differ by the cursor (9 dots on 2 lines) when its
# blink was in the other phase.
convert end.gif -coalesce -delete 0--2 -crop 720x348+0+0 +repage -threshold 50% -colorspace gray gif-end.png ||
    fail "the recording does not decode"
convert "$shot" -crop 720x348+0+0 +repage -threshold 50% -colorspace gray shot-end.png
differing=$(compare -metric AE gif-end.png shot-end.png null: 2>&1)
lit=$(convert shot-end.png -format '%[fx:int(mean*w*h)]' info:)
echo "end screen: $lit lit pixels; the recording's last frame differs in $differing"
[ "$lit" -gt 1000 ] || fail "the ended window's screenshot shows no report ($lit lit pixels)"
[ "${differing%.*}" -le 18 ] 2>/dev/null || fail "the screenshot and the recording's last frame differ in $differing pixels"

# Xvfb has no graphics processor, so the window draws into its own surface;
# OpenGL, asked for by name, draws through a texture. Both show the final
# screen alike: only the smoothing's rounding and the cursor's blink differ.
for path in surface opengl; do
    if [ $path = opengl ]; then export SDL_RENDER_DRIVER=opengl; else unset SDL_RENDER_DRIVER; fi
    "$hgcdemo" --display window --fast --cycles 0 >out 2>err &
    pid=$!
    await_title "$ended" 20 "no ended window drawn by $path"
    sleep 0.5
    xwd -silent -id "$window" | convert xwd:- "end-$path.png" || fail "cannot capture the $path window"
    kill -TERM $pid
    wait $pid
done
unset SDL_RENDER_DRIVER
pid=
differing=$(compare -metric AE -fuzz 3% end-surface.png end-opengl.png null: 2>&1)
echo "end screen drawn on the surface and by OpenGL: $differing pixels differ"
[ "${differing%.*}" -le 600 ] 2>/dev/null || fail "the two ways of drawing differ in $differing pixels"

# On either path, paused so that the picture stands still, the help and a
# note show over the picture, and once they have gone it is as it was.
for path in surface opengl; do
    if [ $path = opengl ]; then export SDL_RENDER_DRIVER=opengl; else unset SDL_RENDER_DRIVER; fi
    "$hgcdemo" --display window --speed at >out 2>err &
    pid=$!
    await_title '^hgcdemo.*at 8 MHz$' 20 "no window drawn by $path"
    xdotool key --window "$window" Pause
    await_title '^hgcdemo.*paused$' 20 "Pause did not pause the $path window"
    sleep 0.3
    capture "paused-$path.png"
    said=$(pause_note_shown "paused-$path.png") || fail "the paused $path window shows no pause note (ink, bright: $said)"
    xdotool key --window "$window" Control_R+h
    await_capture "paused-$path.png" 2000 "the $path window showed no help"
    xdotool key --window "$window" Control_R+h
    await_capture "paused-$path.png" 0 "the $path window's help did not go"
    # The speed it runs at already: only the note changes the window, for 2 s.
    xdotool key --window "$window" Control_R+4
    await_capture "paused-$path.png" 100 "the $path window showed no note"
    await_capture "paused-$path.png" 0 "the $path window's note did not go"
    kill -TERM $pid
    wait $pid
done
unset SDL_RENDER_DRIVER
pid=
echo "pause note, help and note over the picture on the surface and through OpenGL, and gone again"

# Each state in the title, as window managers show it, in the C locale, in
# C.UTF-8 and in another UTF-8 locale if one is installed.
locales="C C.UTF-8 $(locale -a 2>/dev/null | grep -iE '\.utf-?8$' | grep -v '^C\.' | head -1)"
for locale in $locales; do
    env -u LC_ALL -u LC_CTYPE LANG=$locale "$hgcdemo" --display window --speed at >out 2>err &
    pid=$!
    await_title '^hgcdemo — at 8 MHz$' 20 "no window with LANG=$locale"
    xdotool key --window "$window" Pause
    await_title '^hgcdemo — at 8 MHz — paused$' 20 "paused, with LANG=$locale"
    xdotool key --window "$window" Pause
    await_title '^hgcdemo — at 8 MHz$' 20 "going on, with LANG=$locale"
    xdotool key --window "$window" space
    await_title '^hgcdemo — at 8 MHz — key seen: the run ends after this cycle$' 20 "a key seen, with LANG=$locale"
    xdotool key --window "$window" Control_R+6
    await_title '^hgcdemo — ended: any key closes$' 60 "ended, with LANG=$locale"
    close_ended space
done
echo "the title in _NET_WM_NAME and WM_NAME, running, paused, a key seen and ended, with LANG=" $locales

"$hgcdemo" --display window --fast --cycles 0 >out 2>err &
pid=$!
await_title "$ended" 20 "no ended window for SIGTERM"
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 143 ] || fail "SIGTERM while the end was shown gave status $status"
grep -q 'stopped by' err || fail "SIGTERM while the end was shown said nothing"

"$hgcdemo" --display window --record run.gif >out 2>err &
pid=$!
await_title '^hgcdemo.*pc 4.77 MHz$' 20 "no window the second time"
sleep 1
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 143 ] || fail "SIGTERM gave status $status"
identify run.gif >/dev/null || fail "the recording does not decode after SIGTERM"

# One cycle at the AT's speed in real time from its going on, then the same paused for 3 s: the
# recording and the trace are timed by the emulated clock, so the pause leaves
# them as they were. The runs that keys act on open paused at power-on
# (--start-at 0), so that a loaded machine slow to show the window cannot
# let a run end before its keys are pressed.
"$hgcdemo" --display window --speed at --cycles 1 --start-at 0 --record plain.gif --trace plain.trace >out 2>err &
pid=$!
await_title '^hgcdemo.*at 8 MHz.*paused$' 20 "--start-at 0 did not open paused"
started=$(date +%s.%N)
xdotool key --window "$window" Pause
await_title "$ended" 60 "the unpaused run did not end"
real_time=$(seconds_since "$started")
close_ended space
"$hgcdemo" --display window --speed at --cycles 1 --start-at 0 --record paused.gif --trace paused.trace >out 2>err &
pid=$!
await_title '^hgcdemo.*at 8 MHz.*paused$' 20 "--start-at 0 did not open paused"
# Paused, the picture stands still: the help shows over it.
capture before-help.png
xdotool key --window "$window" Control_R+h
for _ in $(seq 50); do
    capture with-help.png
    differing=$(compare -metric AE before-help.png with-help.png null: 2>&1)
    [ "${differing%.*}" -gt 2000 ] 2>/dev/null && break
    sleep 0.1
done
[ "${differing%.*}" -gt 2000 ] 2>/dev/null || fail "Right Ctrl+H showed no help (the window changed in $differing pixels)"
sleep 3  # the pause itself
kill -0 $pid 2>/dev/null || fail "the paused run ended"
xdotool key --window "$window" Pause
await_title "$ended" 60 "the run did not go on after the pause"
close_ended space
cmp plain.gif paused.gif || fail "a pause changed the recording"
cmp plain.trace paused.trace || fail "a pause changed the trace"
echo "unpaused run: ${real_time} s after its window appeared; the paused one records the same GIF and trace"

# The same cycle with the phosphor's afterglow in the window: the recording
# and the trace hold the card's frames, not the glow.
"$hgcdemo" --display window --speed at --cycles 1 --afterglow --record glow.gif --trace glow.trace >out 2>err &
pid=$!
await_title "$ended" 60 "the run with an afterglow did not end"
close_ended space
cmp plain.gif glow.gif || fail "the afterglow changed the recording"
cmp plain.trace glow.trace || fail "the afterglow changed the trace"
echo "with an afterglow: the same GIF and trace"

# The same cycle shown as the banks beside the picture, the writes watched
# and glowing: the recording and the trace hold the card's frames, exact.
"$hgcdemo" --display window --speed at --cycles 1 --start-at 0 --record banks.gif --trace banks.trace >out 2>err &
pid=$!
await_title '^hgcdemo.*at 8 MHz.*paused$' 20 "no paused window for the run shown as the banks"
xdotool key --window "$window" Control_R+b Control_R+b Pause
await_title "$ended" 60 "the run shown as the banks did not end"
close_ended space
cmp plain.gif banks.gif || fail "the bank view and its glow changed the recording"
cmp plain.trace banks.trace || fail "the bank view and its glow changed the trace"
echo "shown as the banks, writes glowing: the same GIF and trace"

# Turbo from the start: the same cycle ends well before its real time.
"$hgcdemo" --display window --speed at --cycles 1 --start-at 0 >out 2>err &
pid=$!
await_title '^hgcdemo.*at 8 MHz.*paused$' 20 "no paused window for the turbo run"
started=$(date +%s.%N)
xdotool key --window "$window" Control_R+6 Pause
await_title "$ended" 60 "the turbo run did not end"
turbo_time=$(seconds_since "$started")
close_ended space
echo "turbo run: ${turbo_time} s, against ${real_time} s in real time"
awk -v turbo="$turbo_time" -v real="$real_time" 'BEGIN { exit !(2 * turbo < real) }' ||
    fail "turbo took $turbo_time s, against $real_time s in real time"

# Slow motion says so; a key seen says the run will end after the cycle; 20
# quick screenshots are 20 files, each named in a note and on standard error.
rm -f hgcdemo-*.png
"$hgcdemo" --display window --speed at >out 2>err &
pid=$!
await_title '^hgcdemo.*at 8 MHz$' 20 "no window for slow motion"
xdotool key --window "$window" Control_R+1
await_title '^hgcdemo.*1/16 of the pc$' 20 "Right Ctrl+1 did not slow the run"
xdotool key --window "$window" $(printf 'F12 %.0s' $(seq 20))
for _ in $(seq 100); do [ "$(ls hgcdemo-*.png 2>/dev/null | wc -l)" -ge 20 ] && break; sleep 0.1; done
shots=$(ls hgcdemo-*.png 2>/dev/null | wc -l)
[ "$shots" -eq 20 ] || fail "20 presses of F12 saved $shots files"
ls hgcdemo-*.png | grep -qvE '^hgcdemo-[0-9]{8}-[0-9]{6}-[0-9]{3}\.png$' && fail "a screenshot is misnamed: $(ls hgcdemo-*.png)"
[ "$(grep -c '^hgcdemo: screenshot saved as hgcdemo-' err)" -eq 20 ] || fail "not every screenshot was named on standard error"
xdotool key --window "$window" space
await_title '^hgcdemo.*1/16 of the pc.*key seen: the run ends after this cycle$' 20 "the title did not say the key was seen"
# A signal ends a paused run too.
xdotool key --window "$window" Pause
await_title '^hgcdemo.*1/16 of the pc.*paused.*key seen' 20 "Pause did not pause the slow run"
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 143 ] || fail "SIGTERM while paused gave status $status"

# The timeline: --start-at 5 opens the run paused at the frame --screenshot-at 5
# gives, which F12 saves; three steps on and one back are two frames on,
# whose moment Right Ctrl+C copies, and whose picture F12 saves as
# --screenshot-at of that moment gives it.
rm -f hgcdemo-*.png
"$hgcdemo" --display none --fast --cycles 1 --screenshot-at 5 --screenshot at5.png >/dev/null || fail "no --screenshot-at 5"
"$hgcdemo" --display window --start-at 5 >out 2>err &
pid=$!
await_title '^hgcdemo.*paused$' 20 "--start-at 5 did not open paused"
xdotool key --window "$window" F12
await_screenshot "at 5 s"
cmp -s "$shot" at5.png || fail "--start-at 5 then F12 is not --screenshot-at 5's picture"
rm -f "$shot"
xdotool key --window "$window" Right Right Right Left Control_R+c
for _ in $(seq 100); do grep -q '^hgcdemo: copied ' err && break; sleep 0.1; done
command=$(sed -n 's/^hgcdemo: copied //p' err)
[ -n "$command" ] || fail "Right Ctrl+C copied no command line"
moment=$(sed -n 's/.*--start-at \([0-9.]*\).*/\1/p' <<<"$command")
awk -v m="$moment" 'BEGIN { exit !(m > 5.03 && m < 5.07) }' || fail "two frames on from 5 s is not $moment s"
xdotool key --window "$window" F12
await_screenshot "two frames on"
"$hgcdemo" --display none --fast --cycles 1 --screenshot-at "$moment" --screenshot later.png >/dev/null
cmp -s "$shot" later.png || fail "the frame two steps on is not --screenshot-at $moment's"
kill -TERM $pid
wait $pid
echo "timeline: --start-at 5 is --screenshot-at 5; two frames on is --screenshot-at $moment (copied: $command)"

# Looking inside the card: at 5 s, paused, Right Ctrl+B shows the bank view,
# which in a window of its own size is --view banks --screenshot-at 5 dot for
# dot, between the pause's note along the top and the timeline's bar along
# the bottom; Right Ctrl+B twice more is the picture again. Right Ctrl+R
# shows the card's panel over the picture, and takes it away.
"$hgcdemo" --display none --fast --cycles 1 --view banks --screenshot-at 5 --screenshot banks5.png >/dev/null ||
    fail "no --view banks --screenshot-at 5"
"$hgcdemo" --display window --start-at 5 >out 2>err &
pid=$!
await_title '^hgcdemo.*paused$' 20 "--start-at 5 did not open paused"
xdotool windowsize "$window" 720 736
for _ in $(seq 50); do
    [ "$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }')" = 720x736 ] && break
    sleep 0.1
done
sleep 0.5
capture picture5.png
xdotool key --window "$window" Control_R+b
await_capture picture5.png 1000 "Right Ctrl+B changed nothing"
sleep 2.5  # the note of the view chosen runs out
capture banks-window.png
band=720x560+0+80
convert banks-window.png -crop $band +repage -threshold 50% banks-window-band.png
convert banks5.png -crop $band +repage -threshold 50% banks5-band.png
lit=$(convert banks5-band.png -format '%[fx:int(mean*w*h)]' info:)
[ "$lit" -gt 5000 ] || fail "the banks at 5 s light only $lit dots of the band compared"
differing=$(compare -metric AE banks-window-band.png banks5-band.png null: 2>&1)
[ "$differing" = 0 ] || fail "the bank view in the window differs from --view banks --screenshot-at 5 in $differing dots"
xdotool key --window "$window" Control_R+b
await_capture banks-window.png 1000 "the second Right Ctrl+B changed nothing"
xdotool key --window "$window" Control_R+b
sleep 2.5
capture back.png
differing=$(compare -metric AE -crop $band back.png picture5.png null: 2>&1)
[ "$differing" = 0 ] || fail "Right Ctrl+B three times is not the picture again ($differing pixels differ)"
xdotool key --window "$window" Control_R+r
await_capture back.png 5000 "Right Ctrl+R showed no panel"
xdotool key --window "$window" Control_R+r
await_capture back.png 0 "the second Right Ctrl+R left the panel"
kill -TERM $pid
wait $pid
echo "inside the card: Right Ctrl+B shows --view banks --screenshot-at 5 and back; Right Ctrl+R shows the panel and takes it away"
echo PASS
