// The page's side of frontends/web/page_display.cpp: the canvas, the keys
// and the bar of controls. The program calls in through Module.page_* and
// takes what the page sends from Module.page_events at each frame's end.
"use strict";

const event_kind = {
    key_down: 1, key_up: 2, pause: 3, speed: 4, phosphor: 5, keep_frame_at: 6,
    seek: 7, step_frames: 8, step_seconds: 9, seek_latest: 10, press: 11, banks: 12,
};
// What a pause event asks: to pause, to go on, or the other of the two.
const pause_asks = { go_on: 0, pause: 1, toggle: 2 };

// KeyboardEvent.code to the key's USB usage (by position, as the window's SDL
// scancodes are); the program maps usages to the PC's scan codes.
const usages = (() => {
    const table = {};
    for (let i = 0; i < 26; ++i) table["Key" + String.fromCharCode(65 + i)] = 4 + i;
    for (let i = 1; i <= 9; ++i) table["Digit" + i] = 29 + i;
    table.Digit0 = 39;
    for (let i = 1; i <= 12; ++i) table["F" + i] = 57 + i;
    for (let i = 1; i <= 9; ++i) table["Numpad" + i] = 88 + i;
    const named = {
        Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46, BracketLeft: 47,
        BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52, Backquote: 53, Comma: 54, Period: 55, Slash: 56,
        CapsLock: 57, ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77, PageDown: 78,
        ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83, NumpadDivide: 84,
        NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99,
        ControlLeft: 224, ShiftLeft: 225, AltLeft: 226, ControlRight: 228, ShiftRight: 229, AltRight: 230,
    };
    return Object.assign(table, named);
})();

const element = id => document.getElementById(id);
const canvas = element("screen");
// Opaque (every texel is): the browser's compositor copies the picture
// rather than blends it over the page.
const screen_attributes = { alpha: false };
const context = canvas.getContext("2d", screen_attributes);
const space_usage = usages.Space;

const send = (kind, value = 0) => Module.page_events.push([kind, value]);
const usage_of = key => typeof key === "number" ? key : usages[key];

// The card's picture as last shown, at its own size whatever size the screen shows it at, as a PNG.
function picture_png() {
    return new Promise(resolve => {
        if (!hgcdemo.picture) return resolve(null);
        const picture = document.createElement("canvas");
        picture.width = hgcdemo.picture.width;
        picture.height = hgcdemo.picture.height;
        picture.getContext("2d").putImageData(hgcdemo.picture, 0, 0);
        picture.toBlob(resolve, "image/png");
    });
}

// The page's script interface, which its own controls use too: the run's
// state, pause and go on, seek to a moment, step by frames, press a key of
// the PC's (a KeyboardEvent.code such as "Space", or a USB usage), and the
// card's picture as a PNG. Beside them what a test may look at: frames
// finished when the canvas was last drawn, when the first was drawn and
// when the run ended (performance.now()), the frames kept on request, and
// the card's picture as last shown. Requests take effect at the end of the
// frame under way.
const moment = { seconds: 0, frame: 0, latest_seconds: 0, latest_frame: 0, seekable: true };
const hgcdemo = window.hgcdemo = {
    frames: 0,
    kept: [],
    picture: null,
    keep_frame_at(seconds) { send(event_kind.keep_frame_at, seconds); },
    pause() { send(event_kind.pause, pause_asks.pause); },
    resume() { send(event_kind.pause, pause_asks.go_on); },
    seek(seconds) { send(event_kind.seek, Number(seconds)); },
    step(frames) { send(event_kind.step_frames, Number(frames)); },
    step_seconds(seconds) { send(event_kind.step_seconds, Number(seconds)); },
    seek_latest() { send(event_kind.seek_latest); },
    press(key) {
        const usage = usage_of(key);
        if (usage === undefined) throw new RangeError("no such key: " + key);
        send(event_kind.press, usage);
    },
    state() {
        const state = document.body.dataset.state;
        return {
            seconds: moment.seconds, frame: moment.frame, speed: element("speed").selectedOptions[0].textContent,
            paused: state === "paused", ended: state === "ended", seekable: moment.seekable,
        };
    },
    screenshot: picture_png,
    // The card's panel as it stood at the last frame shown: the CRT
    // controller's registers R0 to R17 with their names, the mode control and
    // configuration ports and what they select, the vertical sync and the
    // beam, the frame, the emulated time, the last port write, and the frame
    // and line rates, visible size and cell height the registers give.
    inspect() { return hgcdemo.panel ? JSON.parse(JSON.stringify(hgcdemo.panel)) : null; },
    panel: null,
};
const original_search = location.search;

// The screen's size in device pixels, once the browser has laid it out.
let screen_pixels = null;

// Where the screen has fewer device pixels than the picture (a narrow
// window, a phone) the canvas is drawn at the screen's size, each of its
// pixels the brightest of those it covers (black, the phosphor, its intense
// tint): a lit pixel always shows, so a one-dot line does not vanish as it
// would in a sharp scaling.
let reduced = null;  // the last reduction's image, used again while the size stays
const dark = new Uint32Array(new Uint8ClampedArray([0, 0, 0, 255]).buffer)[0];  // opaque black as one word
const brightness = word => (word & 0xFF) + (word >>> 8 & 0xFF) + (word >>> 16 & 0xFF);
function reduce(picture, width, height) {
    if (!reduced || reduced.width !== width || reduced.height !== height) reduced = context.createImageData(width, height);
    const wide = picture.width, high = picture.height;  // read once: they are the browser's getters
    const from = new Uint32Array(picture.data.buffer, picture.data.byteOffset, wide * high);
    const to = new Uint32Array(reduced.data.buffer).fill(dark);
    const column = new Int32Array(wide);
    for (let x = 0; x < wide; ++x) column[x] = Math.floor(x * width / wide);
    for (let y = 0; y < high; ++y) {
        const row = Math.floor(y * height / high) * width;
        for (let x = 0, at = y * wide; x < wide; ++x, ++at) {
            const word = from[at];
            if (word === dark) continue;  // most of the screen is dark
            const into = row + column[x];
            if (brightness(word) > brightness(to[into])) to[into] = word;
        }
    }
    return reduced;
}

// Draws the picture, or where it is shown at its own size only rows [top, bottom).
function draw(top = 0, bottom = Infinity) {
    const picture = hgcdemo.picture;
    if (!picture) return;
    const width = Math.min(picture.width, screen_pixels ? screen_pixels.width : picture.width);
    const height = Math.min(picture.height, screen_pixels ? screen_pixels.height : picture.height);
    if (canvas.width !== width || canvas.height !== height) {
        canvas.width = width;  // which clears it: all of it is drawn
        canvas.height = height;
        top = 0;
        bottom = Infinity;
    }
    if (width === picture.width && height === picture.height)
        context.putImageData(picture, 0, 0, 0, top, width, Math.min(bottom, height) - top);
    else
        context.putImageData(reduce(picture, width, height), 0, 0);
}

new ResizeObserver(([entry]) => {
    const device = entry.devicePixelContentBoxSize?.[0];
    const css = entry.contentBoxSize[0];
    screen_pixels = device ? {width: device.inlineSize, height: device.blockSize}
                           : {width: Math.round(css.inlineSize * devicePixelRatio),
                              height: Math.round(css.blockSize * devicePixelRatio)};
    draw();
}).observe(canvas);

function say(text) {
    const messages = element("messages");
    messages.hidden = false;
    messages.textContent += text + "\n";
}

// What a key does, by the run's state: a paused PC takes no keys.
const hints = {
    running: "Any key ends the run after this cycle.",
    paused: "Paused: keys reach the PC again when the run goes on.",
    ended: "Reload the page to run it again.",
};

var Module = {
    arguments: [location.search.slice(1)],
    canvas: canvas,
    page_events: [],
    print(text) { element("report").textContent += text + "\n"; },
    printErr: say,
    onAbort(what) { say("hgcdemo stopped: " + what); },

    // Rows [top, bottom) of the picture changed since it was last shown.
    page_show(texels, width, height, frames, top, bottom) {
        // The texels are the program's memory, which the next frame overwrites: kept as a copy.
        const picture = hgcdemo.picture;
        if (picture && picture.width === width && picture.height === height) {
            picture.data.set(texels.subarray(top * width * 4, bottom * width * 4), top * width * 4);
            draw(top, bottom);
        } else {
            hgcdemo.picture = new ImageData(new Uint8ClampedArray(texels), width, height);
            draw();
        }
        hgcdemo.frames = frames;
        if (hgcdemo.first_frame_ms === undefined) hgcdemo.first_frame_ms = performance.now();
    },
    page_announce(state, status, speed, phosphor) {
        document.body.dataset.state = state;
        if (state === "ended") hgcdemo.ended_ms = performance.now();
        element("status").textContent = status;
        element("pause").textContent = state === "paused" ? "go on" : "pause";
        element("pause").disabled = element("speed").disabled = state === "ended";
        element("hint").textContent = hints[state];
        element("key").disabled = state !== "running";
        element("speed").value = String(speed);
        const select = element("phosphor");
        const hex = phosphor.toString(16).toUpperCase().padStart(6, "0");
        if (![...select.options].some(option => option.value === hex)) select.add(new Option(hex, hex));
        select.value = hex;
    },
    page_panel(panel) { hgcdemo.panel = panel; },
    page_show_banks(texels, width, height) {
        const banks = element("banks");
        if (banks.width !== width || banks.height !== height) {
            banks.width = width;
            banks.height = height;
        }
        banks.getContext("2d", screen_attributes).putImageData(new ImageData(texels, width, height), 0, 0);
    },
    page_moment(seconds, frame, latest_seconds, latest_frame, seekable, address, refused) {
        if (refused) {
            element("moment").textContent = refused;
            refused_until_ms = performance.now() + refusal_ms;
            return;
        }
        Object.assign(moment, { seconds, frame, latest_seconds, latest_frame, seekable });
        // While paused the address holds the moment shown, which opens it again.
        const search = address ? "?" + address : original_search;
        if (search !== location.search) history.replaceState(null, "", search || location.pathname);
        show_moment_soon();
    },
    page_keep(index, seconds, bits, intense, stride, width, height) {
        const levels = new Uint8Array(width * height);
        for (let y = 0; y < height; ++y)
            for (let x = 0; x < width; ++x) {
                const byte = y * stride + (x >> 3), mask = 0x80 >> (x & 7);
                levels[y * width + x] = bits[byte] & mask ? (intense[byte] & mask ? 2 : 1) : 0;
            }
        hgcdemo.kept[index] = { seconds, width, height, levels };
    },
};

// The timeline's range and words, from `moment`. A running card moves them
// every frame, quicker than they can be read: they are laid out anew at most
// every moment_interval_ms, the last moment always shown.
const moment_interval_ms = 100;
let moment_shown_ms = -Infinity;
let moment_timer = null;
// What a refused seek says stays in the words' place long enough to read,
// however fast the moments come.
const refusal_ms = 3000;
let refused_until_ms = -Infinity;
function show_moment() {
    moment_timer = null;
    const now = performance.now();
    moment_shown_ms = now;
    const range = element("timeline");
    range.disabled = !moment.seekable;
    range.max = String(moment.latest_seconds);
    if (document.activeElement !== range) range.value = String(moment.seconds);
    if (now < refused_until_ms) {
        moment_timer = setTimeout(show_moment, refused_until_ms - now);
        return;
    }
    element("moment").textContent = moment.seekable
        ? moment.seconds.toFixed(2) + " s, frame " + moment.frame + " of " + moment.latest_frame + " reached"
        : "host speed: a run that cannot be repeated has no timeline";
}
function show_moment_soon() {
    const wait = moment_shown_ms + moment_interval_ms - performance.now();
    if (wait <= 0) show_moment();
    else if (moment_timer === null) moment_timer = setTimeout(show_moment, wait);
}

// Ctrl with another key stays the browser's (reload, find, close).
function send_key(event, kind) {
    if (event.target instanceof HTMLSelectElement || event.ctrlKey && event.code !== "ControlLeft") return;
    const usage = usages[event.code];
    if (usage === undefined) return;
    event.preventDefault();
    Module.page_events.push([kind, usage]);
}
document.addEventListener("keydown", event => send_key(event, event_kind.key_down));
document.addEventListener("keyup", event => send_key(event, event_kind.key_up));

// A control clicked gives the keys back to the PC.
function control(id, type, act) {
    element(id).addEventListener(type, () => {
        act(element(id));
        element(id).blur();
    });
}
// A touch screen's key: a press and a release, as a key typed on a keyboard sends.
control("key", "click", () => hgcdemo.press("Space"));
control("pause", "click", () => document.body.dataset.state === "paused" ? hgcdemo.resume() : hgcdemo.pause());
control("show-banks", "click", button => {
    const shown = element("banks").hidden;
    element("banks").hidden = !shown;
    button.textContent = shown ? "hide banks" : "banks";
    send(event_kind.banks, shown ? 1 : 0);
});
control("to-start", "click", () => hgcdemo.seek(0));
control("back-10", "click", () => hgcdemo.step_seconds(-10));
control("back-1", "click", () => hgcdemo.step_seconds(-1));
control("frame-back", "click", () => hgcdemo.step(-1));
control("frame-on", "click", () => hgcdemo.step(1));
control("on-1", "click", () => hgcdemo.step_seconds(1));
control("on-10", "click", () => hgcdemo.step_seconds(10));
control("to-latest", "click", () => hgcdemo.seek_latest());
control("timeline", "change", range => hgcdemo.seek(Number(range.value)));
element("timeline").addEventListener("input", () => hgcdemo.seek(Number(element("timeline").value)));
control("speed", "change", select => Module.page_events.push([event_kind.speed, Number(select.value)]));
control("phosphor", "change", select => Module.page_events.push([event_kind.phosphor, parseInt(select.value, 16)]));
// The bar is out of sight in fullscreen: a double click or Esc leaves it.
const toggle_fullscreen = () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else element("monitor").requestFullscreen();
};
control("fullscreen", "click", toggle_fullscreen);
element("monitor").addEventListener("dblclick", toggle_fullscreen);
// The card's picture at its own size, whatever size the screen shows it at.
control("screenshot", "click", () => {
    if (!hgcdemo.picture) return;
    const stamp = new Date().toISOString().replace(/[-:]/g, "").replace("T", "-").slice(0, 15);
    picture_png().then(blob => {
        const link = document.createElement("a");
        link.href = URL.createObjectURL(blob);
        link.download = "hgcdemo-" + stamp + ".png";
        link.click();
        URL.revokeObjectURL(link.href);
    });
});
