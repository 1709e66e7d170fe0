'use strict';
// The screen for assistive technology: the 25 rows as text in the page (unseen, but in
// the accessibility tree), a row rewritten only when its text changes and the cells the
// game says move by themselves left out; and what the game says, said politely through
// a live region. Everything here comes from the game: its frames, its prompt's moving
// cells and its sentences.

const SAID_KEPT = 6; // the last things said, kept in the live region

Page.a11y = {
  rows: [],
  text: [],
  moving: [], // [row, col, length] of the prompt: decoration, not text

  // A row as a reader should have it: lines, blocks and shades are not words, and
  // cells that move by themselves are left blank.
  rowText(b, r) {
    let t = '';
    for (let c = 0; c < COLS; c++) {
      const ch = b[(r * COLS + c) * 3];
      t += ch === 0 || ch === 255 || (ch >= 176 && ch <= 223) ? ' ' : CP437[ch];
    }
    for (const [row, col, length] of this.moving) {
      if (row !== r + 1) continue;
      t = t.slice(0, col - 1) + ' '.repeat(length) + t.slice(col - 1 + length);
    }
    return t.slice(0, COLS).replace(/ +$/, '');
  },
  say(text) {
    const region = document.getElementById('said');
    const p = document.createElement('p');
    p.textContent = text;
    region.append(p);
    while (region.childNodes.length > SAID_KEPT) region.firstChild.remove();
  },
  update(b) {
    this.last = b;
    for (let r = 0; r < ROWS; r++) {
      const shown = this.rowText(b, r);
      if (shown === this.text[r]) continue;
      this.text[r] = shown;
      this.rows[r].textContent = shown;
    }
  },
};

{
  const draw = Page.frame, ask = Page.prompt, said = Page.say, finish = Page.finish;
  // Each frame the game presents goes to the text rows too.
  Page.frame = function (bytes, clears) {
    draw.call(this, bytes, clears);
    Page.a11y.update(bytes);
  };
  Page.prompt = function (p) {
    ask.call(this, p);
    const moving = JSON.stringify(p.moving || []);
    if (moving === JSON.stringify(Page.a11y.moving)) return;
    Page.a11y.moving = p.moving || [];
    if (Page.a11y.last) Page.a11y.update(Page.a11y.last);
  };
  Page.say = function (sentence) {
    said.call(this, sentence);
    Page.a11y.say(sentence);
  };
  // At the end the player's next step: a new game.
  Page.finish = function (status, message) {
    finish.call(this, status, message);
    document.getElementById('again').focus();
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
