#!/usr/bin/python3
"""The page shows what the native program shows, frame for frame.

Drives Debian's Chromium headless through chromedriver against the web
preset's site, served on 127.0.0.1, and checks that:
- a fast run of one cycle ends with the canvas holding the native program's
  last frame for the same options, pixel for pixel (lit, unlit and intense);
- frames kept during that run, at chosen emulated times, are the native
  program's frames at those times (--screenshot-at);
- a key typed on the page ends a watched run after its cycle: the status
  says the key was seen, then the run ends on the same last frame;
- a run at the host's speed, which waits for the card's vertical sync by
  the wall clock, gets to its end;
- bad parameters are shown on the page, which runs with the defaults; a
  parameter given twice is refused, raw bytes in a value are escaped in
  the message, and ?fast=1 and ?fast=true are taken as ?fast;
- in a 1280 x 800 viewport the page's line, its controls and the messages
  beside them show without scrolling, and the picture is centred at 4:3,
  as large as the room left allows;
- in a 390-pixel-wide viewport, narrower than the card's 720 dots, the
  canvas is drawn in the screen's own pixels, each as lit as the brightest
  native pixel it covers, so one-dot lines stay;
- on a touch screen the page's key button ends the run as a key does.
- the timeline: ?t=5 opens paused on the native program's frame at 5 s,
  hgcdemo.seek(3) shows its frame at 3 s, hgcdemo.screenshot() gives that
  picture as a PNG, and the address while paused, opened afresh, shows the
  same frame again.

Usage: page_test.py [--site DIR] [--hgcdemo PROGRAM] [--picture OUT.png] [--measure]
--picture saves a screenshot of the page paused during a run at the pc's
speed (the README's picture); --measure prints how long the first frame
took to show and the page's time per frame against the native program's.
Exits 77 (skipped) where Chromium, chromedriver, selenium or the built page
is missing.
"""
import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

SKIPPED = 77
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
GREEN = 0x41FF00
# Emulated seconds at which frames of the one-cycle run are compared: lines,
# boxes and circles; the cycle ends a little after 10 s.
KEPT_SECONDS = [3.0, 4.5, 9.5]

# In the page: the levels (0 off, 1 the phosphor, 2 any other lit colour) of
# an image's pixels, and the comparison of two such pictures.
LEVELS_JS = """
const levels_of = (rgba, phosphor) => {
    const levels = new Uint8Array(rgba.length / 4);
    for (let i = 0; i < levels.length; ++i) {
        const r = rgba[4 * i], g = rgba[4 * i + 1], b = rgba[4 * i + 2];
        levels[i] = (r | g | b) === 0 ? 0 : ((r << 16) | (g << 8) | b) === phosphor ? 1 : 2;
    }
    return levels;
};
const compare = (width, height, got, wanted) => {
    let lit = 0, intense = 0, differing = 0, first = null;
    for (let i = 0; i < width * height; ++i) {
        if (wanted[i] > 0) ++lit;
        if (wanted[i] === 2) ++intense;
        if (got[i] !== wanted[i]) {
            ++differing;
            if (first === null) first = [i % width, Math.floor(i / width), got[i], wanted[i]];
        }
    }
    return {width, height, lit, intense, differing, first};
};
const load_image = (name, then) => {
    const image = new Image();
    image.onload = () => {
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        then(canvas.width, canvas.height, context.getImageData(0, 0, canvas.width, canvas.height).data);
    };
    image.onerror = () => then(0, 0, null);
    image.src = name;
};
"""

# The canvas against a PNG: levels, and every colour exactly.
CANVAS_AGAINST_PNG_JS = LEVELS_JS + """
const [name, phosphor, done] = arguments;
load_image(name, (width, height, wanted) => {
    const screen = document.getElementById("screen");
    if (!wanted || screen.width !== width || screen.height !== height)
        return done({error: `canvas ${screen.width} x ${screen.height}, ${name} ${width} x ${height}`});
    const got = screen.getContext("2d").getImageData(0, 0, width, height).data;
    const result = compare(width, height, levels_of(got, phosphor), levels_of(wanted, phosphor));
    result.colours_differing = 0;
    for (let i = 0; i < got.length; ++i) if (got[i] !== wanted[i]) ++result.colours_differing;
    done(result);
});
"""

# A frame the page kept against a PNG, by levels.
KEPT_AGAINST_PNG_JS = LEVELS_JS + """
const [index, name, phosphor, done] = arguments;
const kept = hgcdemo.kept[index];
if (!kept) return done({error: `no frame kept for request ${index}`});
load_image(name, (width, height, wanted) => {
    if (!wanted || kept.width !== width || kept.height !== height)
        return done({error: `kept ${kept.width} x ${kept.height}, ${name} ${width} x ${height}`});
    done(compare(width, height, kept.levels, levels_of(wanted, phosphor)));
});
"""

# Every status line the page shows from now on.
WATCH_STATUS_JS = """
window.statuses_seen = [];
new MutationObserver(records => {
    for (const record of records)
        for (const node of record.addedNodes) statuses_seen.push(node.textContent);
}).observe(document.getElementById("status"), {childList: true});
"""


def skip(why):
    print(f"page test skipped: {why}")
    sys.exit(SKIPPED)


class Failures:
    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, ok, what):
        print(("ok    " if ok else "FAIL  ") + what)
        if ok:
            self.passed += 1
        else:
            self.failed += 1


def serve(folder):
    class Handler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *arguments):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def native_screenshot(hgcdemo, folder, name, *options):
    subprocess.run([hgcdemo, "--display", "none", "--fast", "--cycles", "1", "--screenshot",
                    os.path.join(folder, name), *options], check=True, stdout=subprocess.DEVNULL)


def wait_for(driver, script, what, seconds=60):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = driver.execute_script(script)
        if value:
            return value
        time.sleep(0.05)
    raise TimeoutError(f"waited {seconds} s for {what}")


def choose(driver, control, option):
    """Chooses from one of the bar's lists as a click would, typing nothing."""
    from selenium.webdriver.support.select import Select
    Select(driver.find_element("id", control)).select_by_visible_text(option)


def wait_for_state(driver, state, seconds=60):
    wait_for(driver, f"return document.body.dataset.state === '{state}'", f"the page to be {state}", seconds)


def describe(result):
    if "error" in result:
        return result["error"]
    text = (f"{result['width']} x {result['height']}: {result['lit']} lit ({result['intense']} intense), "
            f"{result['differing']} differing")
    if result.get("colours_differing") is not None:
        text += f", {result['colours_differing']} colour bytes differing"
    if result["first"]:
        x, y, got, wanted = result["first"]
        text += f"; first at {x},{y}: level {got}, native {wanted}"
    return text


def matches(result):
    return "error" not in result and result["differing"] == 0 and result.get("colours_differing", 0) == 0


def test_fast_run(driver, base, failures):
    driver.get(base + "?fast&cycles=1&paused")
    wait_for_state(driver, "paused", 10)
    for seconds in KEPT_SECONDS:
        driver.execute_script("hgcdemo.keep_frame_at(arguments[0])", seconds)
    driver.find_element("id", "pause").click()
    wait_for_state(driver, "ended")
    frames = driver.execute_script("return hgcdemo.frames")
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "last.png", GREEN)
    failures.check(matches(result), f"?fast&cycles=1, the canvas at the end ({frames} frames) against "
                                    f"--cycles 1 --screenshot: {describe(result)}")
    report = driver.find_element("id", "report").text
    failures.check("Graphics demonstration complete." in report,
                   "the report under the picture: " + " / ".join(line for line in report.splitlines() if line.strip()))
    choose(driver, "phosphor", "amber")
    wait_for(driver, "return document.getElementById('screen').getContext('2d').getImageData(0, 0, 720, 350)"
                     ".data.some((value, i) => i % 4 === 1 && value === 0xB0)", "the end in amber", 5)
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "last-amber.png", 0xFFB000)
    failures.check(matches(result), f"the end, amber chosen afterwards, against --phosphor amber: {describe(result)}")
    for index, seconds in enumerate(KEPT_SECONDS):
        result = driver.execute_async_script(KEPT_AGAINST_PNG_JS, index, f"at-{seconds}.png", GREEN)
        failures.check(matches(result), f"the frame showing at {seconds} s against --screenshot-at {seconds}: "
                                        f"{describe(result)}")


def test_key_ends_watched_run(driver, base, failures):
    driver.get(base + "?speed=pc")
    wait_for(driver, "return hgcdemo.frames >= 50", "a second of a watched run at the pc's speed", 10)
    driver.execute_script(WATCH_STATUS_JS)
    frames_at_key = driver.execute_script("return hgcdemo.frames")
    driver.find_element("id", "screen").send_keys("x")
    wait_for(driver, "return statuses_seen.length > 0", "the key to be seen", 5)
    # The rest of the cycle in turbo: the same emulated time, so the same frames.
    choose(driver, "speed", "turbo")
    wait_for_state(driver, "ended")
    statuses = driver.execute_script("return statuses_seen")
    failures.check(statuses[:3] == ["pc 4.77 MHz \u2014 key seen: the run ends after this cycle",
                                    "turbo \u2014 key seen: the run ends after this cycle", "ended"],
                   f"a key typed at frame {frames_at_key} of ?speed=pc, then turbo: the status went "
                   + " / ".join(statuses))
    frames = driver.execute_script("return hgcdemo.frames")
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "last.png", GREEN)
    failures.check(matches(result), f"that run's end ({frames} frames) against --cycles 1 --screenshot: "
                                    f"{describe(result)}")


def test_host_speed(driver, base, failures):
    # The host's waits for the vertical sync, under a millisecond long, must
    # not sleep through it in the browser.
    driver.get(base + "?speed=host&cycles=2")
    started = time.monotonic()
    # A run that cannot be repeated refuses a seek, and the refusal stays to be read while frames go by.
    wait_for(driver, "return hgcdemo.state().frame > 0", "a frame at the host's speed", 20)
    driver.execute_script("hgcdemo.seek(1)")
    time.sleep(1)
    said = driver.find_element("id", "moment").text
    failures.check("not repeatable" in said, f"a seek at the host's speed, a second later, says: {said!r}")
    wait_for_state(driver, "ended", 60)
    report = driver.find_element("id", "report").text
    failures.check("Graphics demonstration complete." in report,
                   f"?speed=host&cycles=2 ends after {time.monotonic() - started:.1f} s wall with its report")


def test_bad_parameters(driver, base, failures):
    driver.get(base + "?speed=xt&cycles=1&fast&phosphor=blue")
    wait_for_state(driver, "ended")
    messages = driver.find_element("id", "messages")
    text = messages.text
    failures.check(messages.is_displayed() and "speed: 'xt' is not pc, at or host" in text
                   and "phosphor: 'blue' is not green" in text,
                   "?speed=xt&phosphor=blue: the page says " + " / ".join(text.splitlines()))
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "last.png", GREEN)
    failures.check(matches(result), f"and runs with the defaults to the same end: {describe(result)}")

# The screen against a native PNG (or, with no name, the card's picture the
# page holds) where the screen has fewer device pixels than the picture: each
# of its pixels at the brightest level of the pixels it covers (so no lit
# pixel is lost), and the canvas no larger than its box's device pixels (so
# the browser drops none of them either).
SCREEN_AGAINST_REDUCED_PNG_JS = LEVELS_JS + """
const [name, phosphor, done] = arguments;
const against = name ? load_image : (_, then) => {
    const picture = hgcdemo.picture;
    then(picture.width, picture.height, picture.data);
};
against(name, (width, height, native) => {
    const screen = document.getElementById("screen");
    if (!native) return done({error: `no ${name}`});
    // The box as the browser snaps it to device pixels: a part of one counts,
    // as the ResizeObserver's device-pixel box the page sizes its canvas by does.
    const box = screen.getBoundingClientRect();
    const shown = [Math.ceil(box.width * devicePixelRatio - 0.01), Math.ceil(box.height * devicePixelRatio - 0.01)];
    if (screen.width > shown[0] || screen.height > shown[1])
        return done({error: `canvas ${screen.width} x ${screen.height} shown in ${shown[0]} x ${shown[1]} device pixels`});
    const levels = levels_of(native, phosphor), wanted = new Uint8Array(screen.width * screen.height);
    for (let y = 0; y < height; ++y)
        for (let x = 0; x < width; ++x) {
            const at = Math.floor(y * screen.height / height) * screen.width + Math.floor(x * screen.width / width);
            wanted[at] = Math.max(wanted[at], levels[y * width + x]);
        }
    const got = screen.getContext("2d").getImageData(0, 0, screen.width, screen.height).data;
    const result = compare(screen.width, screen.height, levels_of(got, phosphor), wanted);
    result.native_lit = levels.reduce((lit, level) => lit + (level > 0), 0);
    done(result);
});
"""

# Where the page's parts are, in CSS pixels, and how far it scrolls.
LAYOUT_JS = """
const box = id => {
    const rect = document.getElementById(id).getBoundingClientRect();
    return {left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width, height: rect.height};
};
return {viewport: [innerWidth, innerHeight], scroll_height: document.documentElement.scrollHeight,
        header: box("about"), bar: box("bar"), messages: box("messages"), stage: box("stage"), monitor: box("monitor")};
"""


def set_viewport(driver, width, height):
    """Sizes the window so that the page's viewport is width x height."""
    driver.set_window_size(width, height)
    inner_width, inner_height = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(2 * width - inner_width, 2 * height - inner_height)


def picture_fills_stage(layout):
    """The monitor is 4:3, centred in the stage, and touches two of its opposite sides."""
    stage, monitor = layout["stage"], layout["monitor"]
    centred = (abs((monitor["left"] - stage["left"]) - (stage["right"] - monitor["right"])) <= 1
               and abs((monitor["top"] - stage["top"]) - (stage["bottom"] - monitor["bottom"])) <= 1)
    four_by_three = abs(monitor["width"] * 3 - monitor["height"] * 4) <= 4
    largest = abs(monitor["width"] - stage["width"]) <= 1 or abs(monitor["height"] - stage["height"]) <= 1
    return centred and four_by_three and largest


def describe_box(box):
    return f"{box['width']:.0f} x {box['height']:.0f} at {box['left']:.0f},{box['top']:.0f}"


def test_address_as_typed(driver, base, failures):
    # Each row: the address, what the messages must say, and the status,
    # paused on the first frame (?paused as typed too).
    rows = [
        ("?speed=at&speed=vax&paused&fast", ["speed: given twice; running at pc"], "turbo"),
        ("?cycles=1%00&paused", ["cycles: '1\\x00' is not a whole number; running until a key"], "pc 4.77 MHz"),
        ("?cycles=%FF%FE&paused", ["cycles: '\\xff\\xfe' is not a whole number; running until a key"], "pc 4.77 MHz"),
        ("?fast=1&paused", [], "turbo"),
        ("?fast=true&paused=true", [], "turbo"),
        ("?fast=0&paused=1", [], "pc 4.77 MHz"),
    ]
    for query, said, status in rows:
        driver.get(base + query)
        wait_for_state(driver, "paused", 10)
        # Through JSON: a garbled message (a lone surrogate) cannot cross to Python as it is.
        text = json.loads(driver.execute_script(
            "const messages = document.getElementById('messages');"
            "return JSON.stringify(messages.hidden ? '' : messages.textContent)"))
        lines = [line.removeprefix("hgcdemo: ") for line in text.splitlines()]
        shown = driver.find_element("id", "status").text
        failures.check(lines == said and shown == status + " \u2014 paused",
                       f"{query}: the page says {lines or 'nothing'}, its status {shown!r}")
    # What the refused repeat says is what runs: the pc's speed, not the AT's,
    # whose cycle takes fewer frames.
    frames = {}
    for query in ("?speed=at&speed=vax&cycles=1&fast", "?cycles=1&fast", "?speed=at&cycles=1&fast"):
        driver.get(base + query)
        wait_for_state(driver, "ended")
        frames[query] = driver.execute_script("return hgcdemo.frames")
    counts = list(frames.values())
    failures.check(counts[0] == counts[1] != counts[2],
                   "a cycle in frames: " + ", ".join(f"{query} {count}" for query, count in frames.items()))


def test_front_door(driver, base, failures):
    try:
        check_front_door(driver, base, failures)
    finally:
        driver.set_window_size(1000, 860)


def check_front_door(driver, base, failures):
    set_viewport(driver, 1280, 800)
    driver.get(base + "?speed=xt&cycles=x&colour=green&fast=maybe&phosphor=blue&paused")
    wait_for_state(driver, "paused", 10)
    layout = driver.execute_script(LAYOUT_JS)
    messages = driver.find_element("id", "messages").text.splitlines()
    in_view = all(layout[part]["bottom"] <= layout["viewport"][1] and layout[part]["right"] <= layout["viewport"][0]
                  for part in ("header", "bar", "messages", "monitor"))
    beside = layout["messages"]["left"] >= layout["bar"]["right"] and layout["messages"]["top"] < layout["bar"]["bottom"]
    failures.check(len(messages) == 5 and in_view and beside and layout["scroll_height"] <= layout["viewport"][1],
                   f"1280 x 800, five bad parameters: {len(messages)} messages {describe_box(layout['messages'])}, "
                   f"beside the bar {describe_box(layout['bar'])}, page {layout['scroll_height']} high")
    failures.check(picture_fills_stage(layout), f"1280 x 800: the picture {describe_box(layout['monitor'])}, "
                                                f"centred at 4:3 in {describe_box(layout['stage'])}")
    about = driver.find_element("id", "about").text
    hint = driver.find_element("id", "hint").text
    failures.check("emulated PC" in about and not driver.find_element("id", "key").is_displayed(),
                   f"the page says what it is ({about!r}), and with a mouse shows no key button; paused: {hint!r}")
    driver.find_element("id", "pause").click()
    wait_for_state(driver, "running", 5)
    hint = driver.find_element("id", "hint").text
    failures.check(hint == "Any key ends the run after this cycle.", f"running, it says what a key does: {hint!r}")

    set_viewport(driver, 390, 844)
    driver.get(base + "?fast&cycles=1")
    wait_for_state(driver, "ended")
    layout = driver.execute_script(LAYOUT_JS)
    failures.check(picture_fills_stage(layout), f"390 x 844: the picture {describe_box(layout['monitor'])}, "
                                                f"centred at 4:3 in {describe_box(layout['stage'])}")
    result = driver.execute_async_script(SCREEN_AGAINST_REDUCED_PNG_JS, "last.png", GREEN)
    failures.check(matches(result), f"390 x 844, the end of ?fast&cycles=1 (its text in one-dot strokes) against "
                                    f"--cycles 1 --screenshot, {result.get('native_lit')} lit, each dot ORed into "
                                    f"the screen's pixels: {describe(result)}")
    # The screenshot button saves the card's picture, not the reduced screen.
    saved = driver.execute_async_script("""
        const done = arguments[0];
        const create = URL.createObjectURL, click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = () => {};  // no download
        URL.createObjectURL = blob => {
            URL.createObjectURL = create;
            HTMLAnchorElement.prototype.click = click;
            createImageBitmap(blob).then(image => done([blob.type, image.width, image.height]));
            return create.call(URL, blob);
        };
        document.getElementById("screenshot").click();
    """)
    screen = driver.execute_script("const s = document.getElementById('screen'); return [s.width, s.height]")
    failures.check(saved == ["image/png", 720, 350], f"390 x 844, the screen {screen[0]} x {screen[1]}: the screenshot "
                                                     f"button saves {saved[0]} {saved[1]} x {saved[2]}")
    # Boxes nested one dot apart, paused at the pc's speed; the card's
    # picture the page holds is the native frame (as test_fast_run shows).
    driver.get(base + "?speed=pc")
    wait_for(driver, "return hgcdemo.frames >= 226", "four and a half seconds of the run", 30)
    driver.find_element("id", "pause").click()
    wait_for_state(driver, "paused", 5)
    result = driver.execute_async_script(SCREEN_AGAINST_REDUCED_PNG_JS, None, GREEN)
    failures.check(matches(result), f"390 x 844, paused at frame {driver.execute_script('return hgcdemo.frames')} "
                                    f"among the boxes, {result.get('native_lit')} lit, against the card's picture "
                                    f"ORed into the screen's pixels: {describe(result)}")


def test_touch_key(driver, base, failures):
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    try:
        driver.get(base + "?speed=pc")
        wait_for(driver, "return hgcdemo.frames >= 50", "a second of a watched run at the pc's speed", 10)
        driver.execute_script(WATCH_STATUS_JS)
        button = driver.find_element("id", "key")
        shown = button.is_displayed()
        button.click()
        wait_for(driver, "return statuses_seen.length > 0", "the key to be seen", 5)
        choose(driver, "speed", "turbo")
        wait_for_state(driver, "ended")
        statuses = driver.execute_script("return statuses_seen")
        result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "last.png", GREEN)
        failures.check(shown and statuses[0] == "pc 4.77 MHz \u2014 key seen: the run ends after this cycle"
                       and matches(result) and not button.is_enabled(),
                       f"a touch screen shows the key button ({shown}); pressed, the status went "
                       + " / ".join(statuses) + f"; the end: {describe(result)}")
    finally:
        driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": False})


# The PNG hgcdemo.screenshot() gives against a PNG, by levels.
SCREENSHOT_AGAINST_PNG_JS = LEVELS_JS + """
const [name, phosphor, done] = arguments;
hgcdemo.screenshot().then(blob => load_image(URL.createObjectURL(blob), (width, height, got) =>
    load_image(name, (wanted_width, wanted_height, wanted) => {
        if (!got || !wanted || width !== wanted_width || height !== wanted_height)
            return done({error: `screenshot ${width} x ${height}, ${name} ${wanted_width} x ${wanted_height}`});
        done(compare(width, height, levels_of(got, phosphor), levels_of(wanted, phosphor)));
    })));
"""


def wait_for_paused_frame_other_than(driver, frame, seconds=20):
    wait_for(driver, f"const s = hgcdemo.state(); return s.paused && s.frame !== {frame}",
             f"a seek away from frame {frame}", seconds)


def test_inspect_at_the_end(driver, base, failures):
    driver.get(base + "?fast&cycles=0")
    wait_for_state(driver, "ended")
    panel = driver.execute_script("return hgcdemo.inspect()")
    failures.check(not panel["graphics"] and panel["registers"][:12] == [0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19,
                                                                         0x19, 0x02, 0x0D, 0x0B, 0x0C]
                   and panel["cell_lines"] == 14 and panel["visible_lines"] == 350,
                   f"hgcdemo.inspect() at the end: mode 07h's R0-R11 {[hex(r) for r in panel['registers'][:12]]}, "
                   f"cells {panel['cell_lines']} lines, {panel['visible_dots']} x {panel['visible_lines']}")


def test_timeline(driver, base, failures):
    driver.get(base + "?t=5")
    wait_for_state(driver, "paused", 20)
    wait_for(driver, "return hgcdemo.state().frame > 0", "the frame at 5 s", 10)
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "at-5.png", GREEN)
    state = driver.execute_script("return hgcdemo.state()")
    failures.check(matches(result), f"?t=5 opens paused ({document_state(driver)}) at frame {state['frame']}, "
                                    f"{state['seconds']:.2f} s, against --screenshot-at 5: {describe(result)}")
    driver.execute_script("hgcdemo.seek(3)")
    wait_for_paused_frame_other_than(driver, state["frame"])
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "at-3.0.png", GREEN)
    failures.check(matches(result), f"hgcdemo.seek(3) against --screenshot-at 3: {describe(result)}")
    result = driver.execute_async_script(SCREENSHOT_AGAINST_PNG_JS, "at-3.0.png", GREEN)
    failures.check(matches(result), f"hgcdemo.screenshot() there against --screenshot-at 3: {describe(result)}")
    panel = driver.execute_script("return hgcdemo.inspect()")
    failures.check(panel["graphics"] and panel["registers"][:10] == [0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03]
                   and panel["visible_dots"] == 720 and panel["visible_lines"] == 348
                   and abs(panel["frame_rate_hz"] - 50.05) < 0.01,
                   f"hgcdemo.inspect() at 3 s: graphics, R0-R9 {[hex(r) for r in panel['registers'][:10]]}, "
                   f"{panel['visible_dots']} x {panel['visible_lines']} at {panel['frame_rate_hz']:.2f} Hz")
    driver.find_element("id", "show-banks").click()
    wait_for(driver, "return document.getElementById('banks').getContext('2d').getImageData(0, 0, 720, 736)"
                     ".data.some((value, i) => i % 4 === 1 && value > 0)", "the banks drawn", 10)
    failures.check(True, "the banks shown from the bar, lit")
    address = driver.execute_script("return location.search")
    driver.get(base + address)
    wait_for_state(driver, "paused", 20)
    wait_for(driver, "return hgcdemo.state().frame > 0", "the frame of the address", 10)
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "at-3.0.png", GREEN)
    failures.check(matches(result), f"the address while paused ({address}), opened afresh, against "
                                    f"--screenshot-at 3: {describe(result)}")
    # The banks while the run goes: bytes written lately glow in a tint, neither black nor the phosphor.
    driver.find_element("id", "show-banks").click()
    driver.execute_script("hgcdemo.resume()")
    glowing = wait_for(driver, """
        const data = document.getElementById('banks').getContext('2d').getImageData(0, 0, 720, 736).data;
        for (let i = 0; i < data.length; i += 4) {
            const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
            if (rgb !== 0 && rgb !== 0x41FF00) return rgb.toString(16);
        }
        return null;""", "a byte glowing over the banks", 10)
    failures.check(bool(glowing), f"the banks while running: a byte written glows, in #{glowing}")


def document_state(driver):
    return "data-state " + driver.execute_script("return document.body.dataset.state")


def save_picture(driver, base, path):
    driver.set_window_size(900, 780)
    driver.get(base + "?phosphor=amber")
    wait_for(driver, "return hgcdemo.frames >= 226", "four and a half seconds of the run", 30)
    driver.find_element("id", "pause").click()
    wait_for_state(driver, "paused", 5)
    driver.save_screenshot(path)
    print(f"saved the page as {path}")


def measure(driver, base, hgcdemo, folder):
    started = time.monotonic()
    driver.get(base + "?speed=pc")
    wait_for(driver, "return hgcdemo.frames >= 1", "the first frame", 10)
    print(f"first frame shown {time.monotonic() - started:.2f} s after the page was asked for")
    frames, wall = driver.execute_script("return [hgcdemo.frames, performance.now()]")
    time.sleep(3)
    frames_after, wall_after = driver.execute_script("return [hgcdemo.frames, performance.now()]")
    rate = (frames_after - frames) / ((wall_after - wall) / 1000)
    print(f"at the pc's speed: {rate:.2f} frames a wall second (the card's 50.05 Hz in real time)")

    # Fifty cycles, long enough for the browser's compiler to have settled;
    # the native program scans every frame out too, for its screenshot.
    driver.get(base + "?fast&cycles=50")
    wait_for_state(driver, "ended", 120)
    first_ms, ended_ms, frames = driver.execute_script(
        "return [hgcdemo.first_frame_ms, hgcdemo.ended_ms, hgcdemo.frames]")
    page_us = (ended_ms - first_ms) * 1000 / frames
    started = time.monotonic()
    subprocess.run([hgcdemo, "--display", "none", "--fast", "--cycles", "50", "--screenshot",
                    os.path.join(folder, "fifty.png")], check=True, stdout=subprocess.DEVNULL)
    native_us = (time.monotonic() - started) * 1e6 / frames
    print(f"?fast&cycles=50, {frames} frames: {page_us:.1f} us a frame on the page, {native_us:.1f} us "
          f"natively (--display none --fast --cycles 50 --screenshot, its start included)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", default=os.path.join(ROOT, "build-web", "site"))
    parser.add_argument("--hgcdemo", default=os.path.join(ROOT, "build", "hgcdemo"))
    parser.add_argument("--picture", help="save a screenshot of the page here")
    parser.add_argument("--measure", action="store_true", help="print the page's timings")
    arguments = parser.parse_args()

    for tool in (CHROMIUM, CHROMEDRIVER):
        if not os.access(tool, os.X_OK):
            skip(f"{tool} is missing (Debian packages chromium, chromium-driver)")
    try:
        from selenium import webdriver
        from selenium.webdriver.chrome.service import Service
        from selenium.common.exceptions import WebDriverException
    except ImportError:
        skip("python3-selenium is missing")
    if not os.path.isfile(os.path.join(arguments.site, "hgcdemo.wasm")):
        skip(f"no page built in {arguments.site} (cmake --preset web && cmake --build --preset web; needs emscripten)")
    if not os.access(arguments.hgcdemo, os.X_OK):
        skip(f"no native program at {arguments.hgcdemo}")

    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="hgcdemo-page-") as folder:
        # The site and the native program's pictures, served together.
        site = os.path.join(folder, "site")
        shutil.copytree(arguments.site, site)
        native_screenshot(arguments.hgcdemo, site, "last.png")
        native_screenshot(arguments.hgcdemo, site, "last-amber.png", "--phosphor", "amber")
        for seconds in KEPT_SECONDS:
            native_screenshot(arguments.hgcdemo, site, f"at-{seconds}.png", "--screenshot-at", str(seconds))
        native_screenshot(arguments.hgcdemo, site, "at-5.png", "--screenshot-at", "5")
        server = serve(site)
        base = f"http://127.0.0.1:{server.server_address[1]}/"

        options = webdriver.ChromeOptions()
        options.binary_location = CHROMIUM
        for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--force-color-profile=srgb",
                     "--window-size=1000,860", f"--user-data-dir={os.path.join(folder, 'profile')}"):
            options.add_argument(flag)
        driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
        try:
            for test in (test_fast_run, test_key_ends_watched_run, test_host_speed, test_bad_parameters,
                         test_address_as_typed, test_front_door, test_touch_key, test_timeline,
                         test_inspect_at_the_end):
                try:
                    test(driver, base, failures)
                except TimeoutError as timeout:
                    failures.check(False, f"{test.__name__}: {timeout}")
                except WebDriverException as problem:  # a page without the parts the test looks at
                    failures.check(False, f"{test.__name__}: {problem.msg}")
            if arguments.picture:
                save_picture(driver, base, arguments.picture)
            if arguments.measure:
                measure(driver, base, arguments.hgcdemo, folder)
        finally:
            driver.quit()
            server.shutdown()
    print(f"{failures.passed} passed, {failures.failed} failed")
    return 1 if failures.failed else 0


if __name__ == "__main__":
    sys.exit(main())
