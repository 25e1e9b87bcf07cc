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
- bad parameters are shown on the page, which runs with the defaults;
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
    driver.get(base + "?speed=host&cycles=1")
    started = time.monotonic()
    wait_for_state(driver, "ended", 60)
    report = driver.find_element("id", "report").text
    failures.check("Graphics demonstration complete." in report,
                   f"?speed=host&cycles=1 ends after {time.monotonic() - started:.1f} s wall with its report")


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
    address = driver.execute_script("return location.search")
    driver.get(base + address)
    wait_for_state(driver, "paused", 20)
    wait_for(driver, "return hgcdemo.state().frame > 0", "the frame of the address", 10)
    result = driver.execute_async_script(CANVAS_AGAINST_PNG_JS, "at-3.0.png", GREEN)
    failures.check(matches(result), f"the address while paused ({address}), opened afresh, against "
                                    f"--screenshot-at 3: {describe(result)}")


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
            for test in (test_fast_run, test_key_ends_watched_run, test_host_speed, test_bad_parameters, test_timeline):
                try:
                    test(driver, base, failures)
                except TimeoutError as timeout:
                    failures.check(False, f"{test.__name__}: {timeout}")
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
