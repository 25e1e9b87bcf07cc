#!/usr/bin/env bash
# The program headless: a whole cycle recorded in seconds, the same bytes for
# the same options, the views of the card in their sizes and places, a path
# that cannot be written refused before the run (status 2), and SIGTERM
# ending a real-time run at once with valid files (status 143) and no
# temporary file left behind.
set -uo pipefail
hgcdemo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start=$(date +%s%N)
"$hgcdemo" --display none --fast --record "$work/a.gif" --screenshot "$work/a.png" >"$work/report" || fail "recorded run exited $?"
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "one cycle recorded in ${elapsed_ms} ms, $(stat -c %s "$work/a.gif") bytes"
[ "$elapsed_ms" -lt 20000 ] || fail "recording one cycle took ${elapsed_ms} ms"
grep -q '^On  point = ffff' "$work/report" || fail "no report"
[ "$(head -c 6 "$work/a.gif")" = GIF89a ] || fail "not a GIF89a"
[ "$(head -c 4 "$work/a.png" | tail -c 3)" = PNG ] || fail "not a PNG"

"$hgcdemo" --display none --fast --record "$work/b.gif" >/dev/null || fail "second run exited $?"
cmp -s "$work/a.gif" "$work/b.gif" || fail "the same options gave different recordings"

# The views: the banks at 5 s and at the end are 720 x 736, and both side by
# side are the card's screenshot at the top left, dark below it, and the banks.
view() {
    local name=$1
    shift
    "$hgcdemo" --display none --fast --view "$@" --screenshot "$work/$name.png" >/dev/null || fail "--view $* exited $?"
}
view banks5 banks --screenshot-at 5
view banks banks --record "$work/banks.gif"
view both both
if command -v compare >/dev/null; then
    size() { identify -format "%wx%h" "$1"; }
    [ "$(size "$work/banks5.png")" = 720x736 ] || fail "the banks at 5 s are $(size "$work/banks5.png")"
    [ "$(size "$work/banks.png")" = 720x736 ] || fail "the banks at the end are $(size "$work/banks.png")"
    [ "$(size "$work/banks.gif[0]")" = 720x736 ] || fail "the banks' recording is $(size "$work/banks.gif[0]")"
    # The screen a viewer makes for the frames, the GIF's own size, holds them.
    [ "$(identify -format "%Wx%H\n" "$work/banks.gif" | sort -u)" = 720x736 ] ||
        fail "the banks' recording's screen is $(identify -format "%Wx%H\n" "$work/banks.gif" | sort -u | head -1)"
    [ "$(size "$work/both.png")" = 1440x736 ] || fail "both are $(size "$work/both.png")"
    same() { compare -metric AE "$1" "$2" null: 2>/dev/null; }
    convert "$work/both.png" -crop 720x736+720+0 +repage "$work/right.png"
    convert "$work/both.png" -crop 720x350+0+0 +repage "$work/left.png"
    same "$work/right.png" "$work/banks.png" || fail "the right of --view both is not the banks"
    same "$work/left.png" "$work/a.png" || fail "the left of --view both is not the card's screenshot"
    [ "$(convert "$work/both.png" -crop 720x386+0+350 +repage -format "%[fx:maxima]" info:)" = 0 ] ||
        fail "something is lit below the card's picture in --view both"
fi

for target in "$work/missing/x.gif" "$work"; do
    "$hgcdemo" --display none --fast --record "$target" >"$work/out" 2>"$work/err"
    status=$?
    [ $status -eq 2 ] || fail "--record $target exited $status, not 2"
    [ -s "$work/out" ] && fail "--record $target ran the demonstration"
    [ "$(wc -l <"$work/err")" -eq 1 ] || fail "--record $target: not one line on stderr"
done

"$hgcdemo" --display none --cycles 100 --record "$work/c.gif" --screenshot "$work/c.png" >/dev/null &
pid=$!
sleep 2
kill -TERM $pid
wait $pid
status=$?
[ $status -eq 143 ] || fail "SIGTERM gave status $status, not 143"
ls -A "$work" | grep -q partial && fail "a temporary file was left: $(ls -A "$work")"
if command -v identify >/dev/null; then
    frames=$(identify "$work/c.gif" | wc -l) || fail "the interrupted recording does not decode"
    [ "$frames" -gt 10 ] || fail "the interrupted recording has $frames frames"
    identify "$work/c.png" >/dev/null || fail "the interrupted screenshot does not decode"
fi
echo PASS
