'use strict';
// The screen for assistive technology: the 25 rows as text in the page (unseen, but in
// the accessibility tree), kept current with each frame; row 25 and the game's
// messages (a found word, a refusal, the pause, the time) said politely through a live
// region, and the cursor's cell said when it moves.

const SAID_KEPT = 6; // the last things said, kept in the live region

Page.a11y = {
  rows: [],
  text: [],
  cursor: '',
  message: '',
  bottom: '',
  found: new Set(), // the list's words shown found (or flashing as found)
  selected: 0, // grid cells shown selected
  foundAtSelection: 0,

  // A row as a reader should have it: lines, blocks and shades are not words.
  rowText(b, r) {
    let t = '';
    for (let c = 0; c < COLS; c++) {
      const ch = b[(r * COLS + c) * 3];
      t += ch === 0 || ch === 255 || (ch >= 176 && ch <= 223) ? ' ' : CP437[ch];
    }
    return t;
  },
  say(text) {
    const region = document.getElementById('said');
    const p = document.createElement('p');
    p.textContent = text;
    region.append(p);
    while (region.childNodes.length > SAID_KEPT) region.firstChild.remove();
  },

  update(b) {
    const text = [];
    for (let r = 0; r < ROWS; r++) {
      text.push(this.rowText(b, r));
      const shown = text[r].replace(/ +$/, '');
      if (shown !== this.text[r]) {
        this.text[r] = shown;
        this.rows[r].textContent = shown;
      }
    }
    const play = text[1].slice(49, 70) === 'T R A M A P A R O L E';
    if (play) this.playScreen(b, text);
    const bottom = text[ROWS - 1].trim();
    if (bottom !== this.bottom) {
      this.bottom = bottom;
      if (bottom) this.say(bottom);
    }
    this.sayCursor(b, play);
  },

  // The play screen: the message box at row 5, the list's words found, a selection
  // given back.
  playScreen(b, text) {
    const message = text[4].slice(60, 78).trim();
    if (message !== this.message) {
      this.message = message;
      if (message && !/^\* \*/.test(message)) this.say(message);
    }
    const found = new Set();
    for (let r = 5; r < 24; r++) {
      const line = text[r];
      for (const m of line.slice(40).matchAll(/\S{4,12}/g)) {
        const i = (r * COLS + 40 + m.index) * 3;
        if ((b[i + 1] & 15) === 8 || b[i + 1] >= 16) found.add(m[0]);
      }
    }
    for (const w of found) {
      if (!this.found.has(w)) this.say('Trovata: ' + w);
    }
    let selected = 0;
    for (let r = 3; r <= 21; r++) {
      for (let c = 3; c <= 35; c += 2) {
        if ((b[((r - 1) * COLS + c - 1) * 3 + 1] & 15) === 15) selected++;
      }
    }
    if (selected && !this.selected) this.foundAtSelection = this.found.size;
    if (!selected && this.selected && found.size <= this.foundAtSelection) this.say('Parola rifiutata');
    this.selected = selected;
    this.found = found;
  },

  sayCursor(b, play) {
    const k = ROWS * COLS * 3;
    const row = b[k], col = b[k + 1], visible = b[k + 2] === 1;
    const at = visible ? row + ',' + col : '';
    if (at === this.cursor) return;
    this.cursor = at;
    if (!visible || row < 1 || col < 1) return;
    const i = ((row - 1) * COLS + col - 1) * 3;
    const ch = b[i] === 0 || b[i] === 32 ? 'spazio' : CP437[b[i]];
    if (play && row >= 3 && row <= 21 && col >= 3 && col <= 35 && col % 2 === 1) {
      const sel = (b[i + 1] & 15) === 15 ? 'selezionata' : 'non selezionata';
      this.say('Lettera ' + ch + ', riga ' + (row - 2) + ', colonna ' + (col - 1) / 2 + ', ' + sel);
    } else {
      this.say('Cursore a riga ' + row + ', colonna ' + col + ': ' + ch);
    }
  },
};

// Each frame the game presents goes to the text rows too.
{
  const draw = Page.frame;
  Page.frame = function (bytes, clears) {
    draw.call(this, bytes, clears);
    Page.a11y.update(bytes);
  };
}

window.addEventListener('DOMContentLoaded', () => {
  const box = document.getElementById('rows');
  for (let r = 0; r < ROWS; r++) {
    const row = document.createElement('div');
    box.append(row);
    Page.a11y.rows.push(row);
  }
});
