'use strict';
// A phone: sideways the console fills the width (Page.fit), "Schermo intero" with the
// Fullscreen API, a word once when it is held upright, and a magnified view of the
// cells under a finger, drawn above it, so the player sees the cell a touch takes.

const LENS_CELLS = [5, 3]; // the cells the lens shows, across and down, the touched one in the middle
const LENS_SCALE = 3;

Page.phone = {
  lens: null,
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
    const x = Math.min(Math.max(0, e.clientX - cssW / 2), window.innerWidth - cssW);
    let y = e.clientY - cssH - 40; // clear of the finger
    if (y < 0) y = e.clientY + 40;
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
