'use strict';
// A phone: sideways the console fills the width (Page.fit), "Schermo intero" with the
// Fullscreen API, a word once when it is held upright, a magnified view of the cells
// under a finger, drawn above it, so the player sees the cell a touch takes, and the
// touch keys: the keys the game's prompt takes, and for a text it asks for, a field that
// opens the phone's keyboard.

const LENS_CELLS = [5, 3]; // the cells the lens shows, across and down, the touched one in the middle
const LENS_SCALE = 3;
const LENS_CLEAR = 40; // CSS pixels between the lens and the finger

const CLICK_AFTER_LIFT_MS = 600; // a click this soon after a lift that acted is that press
const FIELD_SETTLE_MS = 250; // a field's text is put back to the game's this long after typing

Page.phone = {
  lens: null,
  shown: '', // the keys on the bar now, as the prompt gave them
  field: null, // the text field while the game asks for a text
  sent: '', // the field's text as the game has it once the keys sent are taken
  typed: 0, // when the player last typed in the field
  lifted: 0, // when a lift on a key last acted

  // The bar of touch keys for prompt `p`: its keys, each pressed once by a click (a
  // tap, a screen reader's activation, Enter or Space on it), and its text field.
  bar(p) {
    const box = document.getElementById('keys');
    const shown = JSON.stringify([p.kind, p.text, p.length, p.keys]);
    if (shown === this.shown) {
      this.fieldValue(p.value);
      return;
    }
    this.shown = shown;
    const tall = box.offsetHeight;
    box.replaceChildren();
    this.field = null;
    if (p.kind === 'text') box.append(this.makeField(p));
    for (const k of p.keys) {
      const b = document.createElement('button');
      b.type = 'button';
      b.textContent = k.label;
      b.dataset.code = k.code.join(',');
      this.pressable(b, k.code);
      box.append(b);
    }
    // The console keeps its size unless the bar's height changed.
    if (box.offsetHeight !== tall) Page.fit();
  },
  // A key acts once a press: when the finger or the button is lifted on it (slid off,
  // the press is taken back), or on a click that no such lift made (Enter or Space on
  // it, a screen reader's or a switch's activation). The click that follows a lift is
  // that press, even where the key under it is already another (the bar follows the
  // game's answer).
  pressable(b, codes) {
    let down = null; // the pointer pressing it
    b.addEventListener('pointerdown', (e) => {
      down = e.pointerId;
    });
    b.addEventListener('pointerup', (e) => {
      if (e.pointerId !== down) return;
      down = null;
      const r = b.getBoundingClientRect();
      if (e.clientX < r.left || e.clientX > r.right || e.clientY < r.top || e.clientY > r.bottom) return;
      this.lifted = performance.now();
      this.press(codes);
    });
    b.addEventListener('pointercancel', () => {
      down = null;
    });
    b.addEventListener('click', () => {
      const same = performance.now() - this.lifted < CLICK_AFTER_LIFT_MS;
      this.lifted = 0;
      if (!same) this.press(codes);
    });
  },
  press(codes) {
    if (!Page.started) {
      Page.want();
      return;
    }
    Page.key(codes);
  },
  // A typed character to the game, as the keyboard's would go.
  typeChar(ch) {
    gameKey(ch, '', 0);
  },

  // The field: each change of its text goes to the game as the keys that make it,
  // Backspaces and then characters; the game's own text comes back with the prompt.
  makeField(p) {
    const label = document.createElement('label');
    label.textContent = p.text + ' ';
    const f = document.createElement('input');
    f.type = 'text';
    f.id = 'field';
    f.maxLength = p.length;
    f.size = p.length;
    f.value = p.value;
    f.setAttribute('inputmode', 'text');
    f.setAttribute('autocapitalize', 'characters');
    f.setAttribute('autocomplete', 'off');
    f.setAttribute('autocorrect', 'off');
    f.setAttribute('spellcheck', 'false');
    f.setAttribute('enterkeyhint', 'done');
    this.sent = p.value;
    f.addEventListener('input', () => {
      const was = [...this.sent], now = [...f.value];
      let same = 0;
      while (same < was.length && same < now.length && was[same] === now[same]) same++;
      for (let i = same; i < was.length; i++) this.typeChar('Backspace');
      for (const ch of now.slice(same)) this.typeChar(ch);
      this.sent = f.value;
      this.typed = performance.now();
    });
    f.addEventListener('keydown', (e) => {
      if (e.key !== 'Enter') return;
      e.preventDefault();
      this.typeChar('Enter');
    });
    label.append(f);
    this.field = f;
    return label;
  },
  // The game's text in the field, once the player has stopped typing.
  fieldValue(value) {
    const f = this.field;
    if (!f) return;
    clearTimeout(this.settle);
    const put = () => {
      if (performance.now() - this.typed < FIELD_SETTLE_MS) {
        this.settle = setTimeout(put, FIELD_SETTLE_MS);
        return;
      }
      if (f.value !== value) f.value = value;
      this.sent = value;
    };
    put();
  },
  // After the end nothing is asked: no keys.
  clear() {
    this.shown = '';
    this.field = null;
    document.getElementById('keys').replaceChildren();
    Page.fit();
  },
  toldUpright: false, // the word on holding the phone upright, said once a visit

  touch() {
    return document.body.classList.contains('touch') || window.matchMedia('(pointer: coarse)').matches;
  },
  sideways() {
    return this.touch() && window.innerWidth > window.innerHeight;
  },
  upright() {
    return this.touch() && window.innerHeight > window.innerWidth;
  },

  // Said once a visit: shown while the phone is upright, until the player closes it
  // or turns the phone.
  sayUpright() {
    const note = document.getElementById('upright');
    // A tablet is no phone: the note names what the player holds.
    const small = Math.min(window.screen.width, window.screen.height) < 600;
    document.getElementById('device').textContent = small ? 'il telefono' : 'il tablet';
    if (!this.upright()) {
      note.classList.remove('shown');
      return;
    }
    if (this.toldUpright) return;
    this.toldUpright = true;
    note.classList.add('shown');
  },

  full() {
    const b = document.getElementById('full');
    if (!document.fullscreenEnabled) return;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return;
    }
    document.documentElement.requestFullscreen({ navigationUI: 'hide' }).then(() => {
      // Where the browser allows it, the phone stays sideways.
      if (screen.orientation && screen.orientation.lock) screen.orientation.lock('landscape').catch(() => {});
    }).catch(() => {});
    b.blur();
  },

  // The lens: the cells round the one under the finger, magnified, above the finger.
  showLens(e) {
    const [r, c] = Page.cellAt(e);
    const lens = this.lens;
    if (!r) {
      lens.classList.remove('shown');
      return;
    }
    const { w, h } = Page.cell;
    const [across, down] = LENS_CELLS;
    const ctx = lens.getContext('2d', { alpha: false });
    lens.width = across * w * LENS_SCALE;
    lens.height = down * h * LENS_SCALE;
    ctx.imageSmoothingEnabled = false;
    ctx.fillStyle = '#000';
    ctx.fillRect(0, 0, lens.width, lens.height);
    const c0 = c - 1 - (across >> 1), r0 = r - 1 - (down >> 1);
    ctx.drawImage(Page.canvas, c0 * w, r0 * h, across * w, down * h, 0, 0, lens.width, lens.height);
    // The touched cell framed.
    ctx.strokeStyle = '#ffff55';
    ctx.lineWidth = Math.max(2, LENS_SCALE);
    ctx.strokeRect((across >> 1) * w * LENS_SCALE + 1, (down >> 1) * h * LENS_SCALE + 1,
      w * LENS_SCALE - 2, h * LENS_SCALE - 2);
    const dpr = window.devicePixelRatio || 1;
    const cssW = lens.width / dpr, cssH = lens.height / dpr;
    lens.style.width = cssW + 'px';
    lens.style.height = cssH + 'px';
    // Above the finger, however high it is; where there is no room above, beside it
    // (on the side with more room), never under the hand.
    let x = Math.min(Math.max(0, e.clientX - cssW / 2), window.innerWidth - cssW);
    let y = e.clientY - cssH - LENS_CLEAR;
    if (y < 0) {
      y = Math.max(0, Math.min(e.clientY - cssH / 2, window.innerHeight - cssH));
      x = e.clientX > window.innerWidth / 2 ? e.clientX - cssW - LENS_CLEAR : e.clientX + LENS_CLEAR;
    }
    x = Math.max(0, Math.min(x, window.innerWidth - cssW));
    lens.style.left = x + 'px';
    lens.style.top = y + 'px';
    lens.dataset.cell = r + ',' + c;
    lens.classList.add('shown');
  },
  hideLens() {
    this.lens.classList.remove('shown');
  },
};

window.addEventListener('DOMContentLoaded', () => {
  const phone = Page.phone;
  const lens = document.createElement('canvas');
  lens.id = 'lens';
  lens.setAttribute('aria-hidden', 'true');
  document.body.append(lens);
  phone.lens = lens;

  const full = document.getElementById('full');
  if (!document.fullscreenEnabled) full.hidden = true;
  full.addEventListener('click', () => phone.full());
  document.addEventListener('fullscreenchange', () => {
    full.textContent = document.fullscreenElement ? 'Esci dallo schermo intero' : 'Schermo intero';
    Page.fit();
  });
  document.getElementById('upright-ok').addEventListener('click', () => {
    document.getElementById('upright').classList.remove('shown');
    Page.fit();
  });
  const note = document.getElementById('upright');
  const turned = () => {
    const shown = note.classList.contains('shown');
    phone.sayUpright();
    if (shown !== note.classList.contains('shown')) Page.fit();
    document.body.classList.toggle('sideways', phone.sideways());
  };
  window.addEventListener('resize', turned);
  turned();
  Page.fit();

  // The lens follows a finger on the console; it shows the frame the game has drawn,
  // so it also shows the cells the touch has selected.
  const canvas = Page.canvas;
  let finger = null;
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType !== 'touch') return;
    finger = e.pointerId;
    phone.showLens(e);
  });
  canvas.addEventListener('pointermove', (e) => {
    if (e.pointerId === finger) phone.showLens(e);
  });
  const lift = (e) => {
    if (e.pointerId !== finger) return;
    finger = null;
    phone.hideLens();
  };
  canvas.addEventListener('pointerup', lift);
  canvas.addEventListener('pointercancel', lift);
});

// A finger aims at the cells the game's prompt names (its touch targets): one that
// lands in a gap or just beside them takes the nearest, by where it landed, so that
// a touch or a drag starting between two letters takes a letter.
Page.phone.aimed = function (e, cell) {
  const t = Page.asked.touch;
  if (e.pointerType !== 'touch' || !t || !t[2] || !cell[0]) return cell;
  const [row, col, rows, cols, step] = t;
  const rect = Page.canvas.getBoundingClientRect();
  const x = (e.clientX - rect.left) * COLS / rect.width + 1; // in columns, from 1
  const y = (e.clientY - rect.top) * ROWS / rect.height + 1;
  const k = Math.min(cols - 1, Math.max(0, Math.round((x - 0.5 - col) / step)));
  const r = Math.min(rows - 1, Math.max(0, Math.round(y - 0.5 - row)));
  const c = col + k * step;
  // Only a touch within a cell of the target's own cell.
  if (Math.abs(x - 0.5 - c) > 1 || Math.abs(y - 0.5 - (row + r)) > 1) return cell;
  return [row + r, c];
};

// The touch keys follow the game's prompt; after the end there are none.
{
  const ask = Page.prompt, finish = Page.finish, cellAt = Page.cellAt;
  Page.cellAt = function (e) {
    return Page.phone.aimed(e, cellAt.call(this, e));
  };
  Page.prompt = function (p) {
    ask.call(this, p);
    Page.phone.bar(p);
  };
  Page.finish = function (status, message) {
    finish.call(this, status, message);
    Page.phone.clear();
  };
}
