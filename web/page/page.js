'use strict';
// The page around the game: the 80x25 console drawn on a canvas, keys and pointer
// events to the game's key codes, tones through Web Audio, the game folder in the
// browser's storage, the start, the end, and the view for tests.

const MAX_UPLOAD = 65536; // larger than any file of the game
// CP437 (code page 437 in Unicode), the console's ROWS and COLS, the FRAME's length
// and where its CURSOR is, the POINTER records and the MODS bits come from tables.js,
// which the build makes from the game's own.

// The 16 colours of the text palette.
const PALETTE = [
  '#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
  '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff',
];

// Box drawing, codes 179 to 218: the line up, down, left and right of the centre
// (0 none, 1 single, 2 double).
const BOX = [
  [1, 1, 0, 0], [1, 1, 1, 0], [1, 1, 2, 0], [2, 2, 1, 0], [0, 2, 1, 0], [0, 1, 2, 0],
  [2, 2, 2, 0], [2, 2, 0, 0], [0, 2, 2, 0], [2, 0, 2, 0], [2, 0, 1, 0], [1, 0, 2, 0],
  [0, 1, 1, 0], [1, 0, 0, 1], [1, 0, 1, 1], [0, 1, 1, 1], [1, 1, 0, 1], [0, 0, 1, 1],
  [1, 1, 1, 1], [1, 1, 0, 2], [2, 2, 0, 1], [2, 0, 0, 2], [0, 2, 0, 2], [2, 0, 2, 2],
  [0, 2, 2, 2], [2, 2, 0, 2], [0, 0, 2, 2], [2, 2, 2, 2], [1, 0, 2, 2], [2, 0, 1, 1],
  [0, 1, 2, 2], [0, 2, 1, 1], [2, 0, 0, 1], [1, 0, 0, 2], [0, 1, 0, 2], [0, 2, 0, 1],
  [2, 2, 1, 1], [1, 1, 2, 2], [1, 0, 1, 0], [0, 1, 0, 1],
];

const BLINK_MS = 267; // text blink and cursor, on and off
// A blink step waits this long past its time for a frame of the game to show it
// (the game sends one about every 100 ms in play); only then is it drawn alone.
const BLINK_GRACE_MS = 120;

// Whether the game takes a key event (the browser then does nothing more with it). The
// game decides (console/browser_keys.cpp) and keeps the key in its own queue: the page
// passes on the key, its code and the modifiers. Before the game is loaded, a typed
// character, Enter or Esc is taken.
function keyTaken(e) {
  const mods = (e.shiftKey ? MODS.shift : 0) | (e.altKey ? MODS.alt : 0) |
    (e.ctrlKey ? MODS.ctrl : 0) | (e.metaKey ? MODS.meta : 0);
  if (Page.runtime) return gameKey(e.key, e.code || '', mods);
  return !(mods & (MODS.alt | MODS.ctrl | MODS.meta)) &&
    ([...e.key].length === 1 || e.key === 'Enter' || e.key === 'Escape');
}
function gameKey(key, code, mods) {
  const utf8 = (s) => {
    const b = new TextEncoder().encode(s);
    const p = Module._malloc(b.length + 1);
    HEAPU8.set(b, p);
    HEAPU8[p + b.length] = 0;
    return p;
  };
  const k = utf8(key), c = utf8(code);
  const taken = Module._web_key(k, c, mods) === 1;
  Module._free(k);
  Module._free(c);
  if (taken) Page.wake();
  return taken;
}

// The game folder: localStorage, one entry a file, each stored whole in one step.
const PREFIX = 'tramaparole/';
const memoryStore = new Map(); // when the browser gives no storage
function storage() {
  try {
    const s = window.localStorage;
    s.getItem(PREFIX);
    return s;
  } catch (e) {
    return null;
  }
}

const Page = {
  input: [], // pointer records for the game (POINTER), byte by byte
  wakeUp: null,
  timer: 0,
  cells: new Uint8Array(FRAME),
  clears: 0,
  drawn: null, // what the canvas shows, per cell: character, ink, background, phase
  pending: false,
  blinkOn: true,
  blinkTimer: 0,
  recording: null,
  delivered: {},
  audio: null,
  tones: [], // the last tones sounded: frequency and length (ms), for tests
  started: false,
  wanted: false,
  ready: false,
  ended: false,
  status: null, // the game's exit status once it has ended
  cell: { w: 8, h: 16 },
  pointer: null, // the cell under a pressed button
  timing: { ready: 0, first_frame: 0 },

  // What the game waits for (its prompt) and what it says: phone.js builds the touch
  // keys from the one, a11y.js the screen reader's words from both.
  asked: { kind: 'none', keys: [], moving: [] },
  prompt(p) {
    this.asked = p;
  },
  say(/* sentence */) {},

  // Input: the keys go to the game's queue at once (gameKey, key), the pointer's records
  // wait here for the game's next look.
  wake() {
    if (this.wakeUp) this.wakeUp();
  },
  // A touch key's game codes, as the prompt gives them, to the game's queue.
  key(codes) {
    const p = Module._malloc(codes.length);
    HEAPU8.set(codes, p);
    Module._web_codes(p, codes.length);
    Module._free(p);
    this.wake();
  },
  pointed(record, ...bytes) {
    this.input.push(record.kind, ...bytes);
    this.wake();
  },
  takeInput(heap, buf, max) {
    // Whole records only: the rest waits for the next look.
    const length = {};
    for (const r of Object.values(POINTER)) length[r.kind] = r.length;
    let end = 0;
    while (end < this.input.length && end + length[this.input[end]] <= max) {
      end += length[this.input[end]];
    }
    for (let i = 0; i < end; i++) heap[buf + i] = this.input[i];
    this.input.splice(0, end);
    return end;
  },
  sleep(ms, keys, wakeUp) {
    const done = () => {
      clearTimeout(this.timer);
      this.wakeUp = null;
      wakeUp();
    };
    this.wakeUp = keys ? done : null;
    // One timer a wait: setTimeout cuts a fraction off, and a timer that fired early
    // would make the game sleep again, clamped to 4 ms. It takes at most 2^31 - 1 ms;
    // a longer sleep wakes early and sleeps again.
    if (ms >= 0) this.timer = setTimeout(done, Math.min(Math.ceil(ms), 0x7fffffff));
  },

  // The screen.
  frame(bytes, clears) {
    this.cells = bytes;
    this.clears = clears;
    if (this.recording) this.recording.push({ clears, view: this.view(bytes) });
    if (!this.timing.first_frame) this.timing.first_frame = performance.now();
    this.schedule();
  },
  schedule() {
    if (this.pending) return;
    this.pending = true;
    requestAnimationFrame(() => {
      this.pending = false;
      this.draw();
    });
  },
  view(b) {
    const v = { text: [], fg: [], bg: [], blink: [], cursor: {} };
    for (let r = 0; r < ROWS; r++) {
      let text = '';
      const fg = [], bg = [], blink = [];
      for (let c = 0; c < COLS; c++) {
        const i = (r * COLS + c) * 3;
        text += b[i] === 0 ? ' ' : CP437[b[i]];
        fg.push(b[i + 1] & 15);
        bg.push(b[i + 2] & 7);
        blink.push(b[i + 1] >= 16);
      }
      v.text.push(text);
      v.fg.push(fg);
      v.bg.push(bg);
      v.blink.push(blink);
    }
    const k = CURSOR;
    v.cursor = { row: b[k], col: b[k + 1], visible: b[k + 2] === 1 };
    return v;
  },
  // Draws the cells that changed since the canvas last showed them.
  draw() {
    const ctx = this.ctx;
    const b = this.cells;
    // The blink's phase is the clock's: on in even steps of BLINK_MS.
    const now = performance.now();
    const step = Math.floor(now / BLINK_MS);
    this.blinkOn = step % 2 === 0;
    const k = CURSOR;
    const crow = b[k] - 1, ccol = b[k + 1] - 1, cshown = b[k + 2] === 1;
    let blinking = cshown;
    for (let r = 0; r < ROWS; r++) {
      for (let c = 0; c < COLS; c++) {
        const i = (r * COLS + c) * 3;
        const blinks = b[i + 1] >= 16;
        blinking = blinking || blinks;
        const cursor = cshown && r === crow && c === ccol;
        const hide = blinks && !this.blinkOn;
        const ch = hide ? 32 : b[i];
        const ink = (b[i + 1] & 15) | (cursor && this.blinkOn ? 32 : 0);
        const j = (r * COLS + c) * 3;
        if (this.drawn[j] === ch && this.drawn[j + 1] === ink && this.drawn[j + 2] === b[i + 2]) {
          continue;
        }
        this.drawn[j] = ch;
        this.drawn[j + 1] = ink;
        this.drawn[j + 2] = b[i + 2];
        this.drawCell(ctx, r, c, ch, b[i + 1] & 15, b[i + 2] & 7, cursor && this.blinkOn);
      }
    }
    // A timer only while something blinks, for the next step that no frame of the
    // game shows in time: a still screen costs nothing.
    clearTimeout(this.blinkTimer);
    this.blinkTimer = 0;
    if (blinking) {
      this.blinkTimer = setTimeout(() => {
        this.blinkTimer = 0;
        this.schedule();
      }, Math.ceil((step + 1) * BLINK_MS - now) + BLINK_GRACE_MS);
    }
  },
  drawCell(ctx, r, c, ch, fg, bg, cursor) {
    const w = this.cell.w, h = this.cell.h;
    const x = c * w, y = r * h;
    ctx.fillStyle = PALETTE[bg];
    ctx.fillRect(x, y, w, h);
    ctx.fillStyle = PALETTE[fg];
    this.glyph(ctx, ch, x, y, w, h);
    const line = Math.max(2, Math.round(h / 8)); // the cursor: an underline, as on a PC
    if (cursor) ctx.fillRect(x, y + h - line, w, line);
  },
  glyph(ctx, ch, x, y, w, h) {
    if (ch === 0 || ch === 32 || ch === 255) return;
    const hw = Math.round(w / 2), hh = Math.round(h / 2);
    switch (ch) {
      case 219: ctx.fillRect(x, y, w, h); return;
      case 220: ctx.fillRect(x, y + hh, w, h - hh); return;
      case 223: ctx.fillRect(x, y, w, hh); return;
      case 221: ctx.fillRect(x, y, hw, h); return;
      case 222: ctx.fillRect(x + hw, y, w - hw, h); return;
      case 176: case 177: case 178:
        ctx.globalAlpha = (ch - 175) / 4;
        ctx.fillRect(x, y, w, h);
        ctx.globalAlpha = 1;
        return;
      default:
    }
    if (ch >= 179 && ch <= 218) {
      this.box(ctx, BOX[ch - 179], x, y, w, h);
      return;
    }
    ctx.save();
    ctx.beginPath();
    ctx.rect(x, y, w, h);
    ctx.clip();
    ctx.fillText(CP437[ch], x + w / 2, y + h / 2 + 1);
    ctx.restore();
  },
  // Lines from the centre to the edges, whole pixels, double ones joined at corners.
  box(ctx, [up, down, left, right], x, y, w, h) {
    const t = Math.max(1, Math.round(w / 8)); // a line's thickness
    const g = Math.max(t, Math.round(w / 4)); // half the gap of a double line
    const cx = x + Math.floor((w - t) / 2), cy = y + Math.floor((h - t) / 2);
    const hline = (x0, x1, yy) => ctx.fillRect(x0, yy, x1 - x0, t);
    const vline = (y0, y1, xx) => ctx.fillRect(xx, y0, t, y1 - y0);
    const vert = Math.max(up, down), horiz = Math.max(left, right);
    // Where a horizontal line stops at the centre: short of a double vertical.
    if (left === 1) hline(x, cx + (vert === 2 ? g : 0) + t, cy);
    if (right === 1) hline(cx - (vert === 2 ? g : 0), x + w, cy);
    if (up === 1) vline(y, cy + (horiz === 2 ? g : 0) + t, cx);
    if (down === 1) vline(cy - (horiz === 2 ? g : 0), y + h, cx);
    // A double line's two rails: each meets the perpendicular rail on its side, or
    // runs through the centre where nothing crosses that side.
    if (left === 2) {
      hline(x, cx + (up ? (up === 2 ? -g : 0) : g) + t, cy - g);
      hline(x, cx + (down ? (down === 2 ? -g : 0) : g) + t, cy + g);
    }
    if (right === 2) {
      hline(cx + (up ? (up === 2 ? g : 0) : -g), x + w, cy - g);
      hline(cx + (down ? (down === 2 ? g : 0) : -g), x + w, cy + g);
    }
    if (up === 2) {
      vline(y, cy + (left ? (left === 2 ? -g : 0) : g) + t, cx - g);
      vline(y, cy + (right ? (right === 2 ? -g : 0) : g) + t, cx + g);
    }
    if (down === 2) {
      vline(cy + (left ? (left === 2 ? g : 0) : -g), y + h, cx - g);
      vline(cy + (right ? (right === 2 ? g : 0) : -g), y + h, cx + g);
    }
  },
  // The console as large as the window allows, each cell whole device pixels, twice
  // as tall as wide. A phone held sideways: the console fills the width, its cells as
  // tall as the height left over the touch keys allows (between one and two widths).
  fit() {
    const dpr = window.devicePixelRatio || 1;
    const bar = document.getElementById('bar');
    const keys = document.getElementById('keys');
    const sideways = Page.phone && Page.phone.sideways();
    // The page's notes take their room too (a hidden one has no height).
    const notes = ['notice', 'upright'].reduce((n, id) => n + document.getElementById(id).offsetHeight, 0);
    const room = window.innerHeight - (sideways ? 0 : bar.offsetHeight) -
      (keys.offsetParent ? keys.offsetHeight : 0) - notes - 8;
    const across = Math.floor((window.innerWidth - 8) * dpr / COLS);
    let w = Math.max(4, Math.min(across, Math.floor(room * dpr / (2 * ROWS))));
    let h = 2 * w;
    if (sideways) {
      w = Math.max(4, across);
      h = Math.max(w, Math.min(2 * w, Math.floor(room * dpr / ROWS)));
    }
    this.cell = { w, h };
    const canvas = this.canvas;
    canvas.width = w * COLS;
    canvas.height = h * ROWS;
    canvas.style.width = canvas.width / dpr + 'px';
    canvas.style.height = canvas.height / dpr + 'px';
    const ctx = canvas.getContext('2d', { alpha: false });
    ctx.font = Math.round(Math.min(w * 1.7, h * 0.85)) + 'px "DejaVu Sans Mono", "Liberation Mono", monospace';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    this.ctx = ctx;
    this.drawn = new Uint8Array(ROWS * COLS * 3).fill(255);
    this.draw();
  },
  cellAt(e) {
    const rect = this.canvas.getBoundingClientRect();
    const c = Math.floor((e.clientX - rect.left) * COLS / rect.width) + 1;
    const r = Math.floor((e.clientY - rect.top) * ROWS / rect.height) + 1;
    return r >= 1 && r <= ROWS && c >= 1 && c <= COLS ? [r, c] : [0, 0];
  },

  // Sound: a square wave like a PC speaker's (console/tone_wave.h), at the game's clock.
  tone(freq, start, length) {
    this.tones.push([freq, length]);
    if (this.tones.length > 100) this.tones.shift();
    if (!this.audioAllowed) return;
    if (!this.audio) this.openAudio();
    const a = this.audio;
    if (!a) return;
    const when = a.currentTime + Math.max(0, (start - performance.now()) / 1000);
    // A live audio context costs the CPU of a stream of silence: it is closed once the
    // last tone is over, and made again for the next.
    clearTimeout(this.audioIdle);
    this.audioIdle = setTimeout(() => this.closeAudio(),
      Math.max(0, start - performance.now()) + length + 1000);
    const osc = a.createOscillator();
    osc.type = 'square';
    osc.frequency.value = freq;
    osc.connect(this.gain);
    osc.start(when);
    osc.stop(when + length / 1000);
  },

  openAudio() {
    if (!window.AudioContext) return;
    this.audio = new AudioContext();
    this.gain = this.audio.createGain();
    this.gain.gain.value = TONE_LEVEL; // console/tone_wave.h, as the terminal's
    this.gain.connect(this.audio.destination);
  },
  closeAudio() {
    if (this.audio) this.audio.close();
    this.audio = null;
  },

  // Files.
  fileBytes(name) {
    const s = storage();
    const v = s ? s.getItem(PREFIX + name) : memoryStore.has(name) ? memoryStore.get(name) : null;
    if (v !== null) return v;
    return Object.prototype.hasOwnProperty.call(this.delivered, name) ? this.delivered[name] : null;
  },
  storeFile(name, bytes) {
    const s = storage();
    try {
      if (s) s.setItem(PREFIX + name, bytes);
      else memoryStore.set(name, bytes);
      this.refreshFiles();
      return true;
    } catch (e) {
      return false; // full
    }
  },
  removeFile(name) {
    const s = storage();
    if (s) s.removeItem(PREFIX + name);
    else memoryStore.delete(name);
    this.refreshFiles();
  },
  storedNames() {
    const s = storage();
    if (!s) return [...memoryStore.keys()];
    const names = [];
    for (let i = 0; i < s.length; i++) {
      const k = s.key(i);
      if (k.startsWith(PREFIX)) names.push(k.slice(PREFIX.length));
    }
    return names.sort();
  },
  files() {
    const out = {};
    for (const name of this.storedNames()) out[name] = this.fileBytes(name);
    return out;
  },

  // The start: on the first key or click, once the game and its files are here.
  want() {
    if (this.started || this.ended) return;
    this.wanted = true;
    // Sound may start only after a key or a click.
    this.audioAllowed = true;
    if (this.ready) this.start();
  },
  start() {
    this.started = true;
    this.status = null;
    document.body.classList.add('started');
    this.refreshFiles();
    // The address may ask for a puzzle (share.js).
    Module.callMain(typeof Share === 'undefined' ? [] : Share.args());
  },
  finish(status, message) {
    this.ended = true;
    this.started = false;
    this.status = status;
    // The game's message as the game writes it; the page's words around it.
    const text = [...message].map((c) => (c.charCodeAt(0) < 256 ? CP437[c.charCodeAt(0)] : c)).join('');
    document.getElementById('message').textContent = text;
    // Status 2: the game refused what the address asked for (share.js offers to play without it).
    const refused = status === 2;
    document.getElementById('ending').textContent =
      status === 0 ? 'Il gioco è finito.' : refused ? 'La partita dell\'indirizzo non si può giocare:' : 'Il gioco si è fermato per questo errore:';
    document.getElementById('again').hidden = refused;
    document.getElementById('without').hidden = !refused;
    document.body.classList.add('ended');
    this.refreshFiles();
    if (status !== 0 && !refused) this.fileBar.offerRepair(text);
  },

  // The player's files: down as the terminal edition keeps them (files.js), and up
  // through the game's own reading.
  refreshFiles() {
    if (document.getElementById('downloads')) this.fileBar.refresh();
  },
  check(name, bytes) {
    const n = bytes.length;
    const nameBuf = Module._malloc(name.length + 1);
    const buf = Module._malloc(n + 1);
    for (let i = 0; i < name.length; i++) HEAPU8[nameBuf + i] = name.charCodeAt(i) & 255;
    HEAPU8[nameBuf + name.length] = 0;
    for (let i = 0; i < n; i++) HEAPU8[buf + i] = bytes.charCodeAt(i);
    const p = Module._web_check_upload(nameBuf, buf, n);
    let m = '';
    for (let q = p; HEAPU8[q] !== 0; q++) m += CP437[HEAPU8[q]];
    Module._free(nameBuf);
    Module._free(buf);
    return m;
  },
  async upload(fileList) {
    const say = [];
    const files = [...fileList];
    // The same file may come again, and a choice is not added to the last one.
    document.getElementById('upload').value = '';
    const names = files.map((f) => f.name);
    // The saved game before its flag: a flag that says "saved" is checked against it.
    const flagOf = (n) => (GAME_FILES.find((g) => g.name === n) || {}).flag;
    files.sort((a, b) => (flagOf(b.name) ? 1 : 0) - (flagOf(a.name) ? 1 : 0));
    for (const f of files) {
      if (!KEPT.includes(f.name)) {
        say.push(f.name + ' non caricato: non è un file del gioco');
        continue;
      }
      if (f.size > MAX_UPLOAD) {
        say.push(f.name + ' non caricato: troppo grande');
        continue;
      }
      const bytes = Array.from(new Uint8Array(await f.arrayBuffer()), (b) => String.fromCharCode(b)).join('');
      const why = this.ready ? this.check(f.name, bytes) : 'gioco non ancora pronto';
      if (why) {
        say.push(f.name + ' non caricato: ' + why);
        continue;
      }
      const old = this.storedNames().includes(f.name) ? this.fileBytes(f.name) : null;
      // A saved game brought alone comes with its flag, as the game writes it.
      const flag = (GAME_FILES.find((g) => g.name === f.name) || {}).flag;
      const withFlag = flag && !names.includes(flag);
      if (!this.storeFile(f.name, bytes) || (withFlag && !this.storeFile(flag, '1\r\n'))) {
        if (old === null) this.removeFile(f.name);
        else this.storeFile(f.name, old);
        say.push(f.name + ' non caricato: lo spazio del browser è pieno');
        continue;
      }
      say.push(f.name + ' caricato');
    }
    document.getElementById('uploaded').textContent = say.join('; ');
    this.refreshFiles();
  },
};

// The page's view for tests (the end-to-end test reads it; nothing else does).
window.tramaparole = {
  screen: () => Page.view(Page.cells),
  files: () => Page.files(),
  put_file: (name, bytes) => Page.storeFile(name, bytes),
  get started() {
    return Page.started;
  },
  // The game's exit status once it has ended; null while it runs or before it starts.
  get status() {
    return Page.status;
  },
  // Every frame the game presents from now on, with the screen's clear count.
  record: () => {
    Page.recording = [];
  },
  frames: () => Page.recording || [],
  timing: () => Page.timing,
  tones: () => Page.tones,
  asked: () => Page.asked,
};

var Module = {
  noInitialRun: true,
  // A fault in the game ends it like any other way out: the page offers a new game.
  onAbort(what) {
    Page.finish(1, 'Errore interno: ' + what);
  },
  onRuntimeInitialized() {
    Page.runtime = true;
    Page.maybeReady();
  },
};

Page.maybeReady = function () {
  if (!this.runtime || !this.dataLoaded) return;
  this.ready = true;
  this.timing.ready = performance.now();
  document.body.classList.add('ready');
  if (this.wanted) this.start();
};

// The delivered files, all in one request beside the game's own loading
// (data/delivered.dat, made with the page): a line for each, its name and its length,
// an empty line, then their bytes one after another.
// Anything else (an error page, a cut answer) is no game's files: the page says so.
async function loadDelivered() {
  const answer = await fetch('data/delivered.dat');
  if (!answer.ok) throw new Error('delivered files: HTTP ' + answer.status);
  const b = new Uint8Array(await answer.arrayBuffer());
  const text = (from, to) => Array.from(b.subarray(from, to), (c) => String.fromCharCode(c)).join('');
  let at = b.indexOf(10);
  const files = [];
  for (let from = 0; at > from; from = at + 1, at = b.indexOf(10, from)) {
    const [name, len] = text(from, at).split(' ');
    files.push([name, Number(len)]);
  }
  at++;
  const known = GAME_FILES.filter((f) => f.delivered).map((f) => f.name);
  const total = files.reduce((sum, [, len]) => sum + len, at);
  if (files.length !== known.length || total !== b.length ||
      files.some(([name, len]) => !known.includes(name) || !Number.isInteger(len) || len < 0)) {
    throw new Error('delivered files: not the game\'s');
  }
  for (const [name, len] of files) {
    Page.delivered[name] = text(at, at + len);
    at += len;
  }
  Page.dataLoaded = true;
  Page.maybeReady();
}

window.addEventListener('DOMContentLoaded', () => {
  Page.canvas = document.getElementById('console');
  Page.fit();
  window.addEventListener('resize', () => Page.fit());
  loadDelivered().catch(() => {
    document.getElementById('start').textContent =
      'Impossibile caricare i file del gioco: ricarica la pagina';
  });
  Page.refreshFiles();

  document.addEventListener('keydown', (e) => {
    // Keys on the page's own controls stay theirs: the name's field types through its
    // own input, and Enter or Space on a touch key presses that key.
    if (e.target.closest && e.target.closest('#bar, #end, #keys input')) return;
    if (e.target.closest && e.target.closest('#keys') && (e.key === 'Enter' || e.key === ' ')) return;
    if (Page.ended || !keyTaken(e)) return;
    e.preventDefault();
    if (!Page.started) Page.want();
  });

  const canvas = Page.canvas;
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch') document.body.classList.add('touch');
    e.preventDefault();
    if (!Page.started) {
      Page.want();
      return;
    }
    if (e.button !== 0 && e.button !== 2) return;
    canvas.setPointerCapture(e.pointerId);
    const [r, c] = Page.cellAt(e);
    Page.pointer = [r, c];
    Page.pointed(POINTER.press, e.button === 2 ? 1 : 0, r, c);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (!Page.pointer) return;
    const [r, c] = Page.cellAt(e);
    if (r === Page.pointer[0] && c === Page.pointer[1]) return;
    Page.pointer = [r, c];
    Page.pointed(POINTER.move, r, c);
  });
  const up = (e) => {
    if (!Page.pointer) return;
    const [r, c] = e.type === 'pointercancel' ? Page.pointer : Page.cellAt(e);
    Page.pointer = null;
    Page.pointed(POINTER.release, r, c);
  };
  canvas.addEventListener('pointerup', up);
  canvas.addEventListener('pointercancel', up);

  document.getElementById('start').addEventListener('click', () => Page.want());
  document.getElementById('again').addEventListener('click', () => Page.update.restart());
  document.getElementById('upload').addEventListener('change', (e) => Page.upload(e.target.files));
});
