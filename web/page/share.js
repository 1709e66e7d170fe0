'use strict';
// Puzzle codes on the page: #partita=CODICE and #oggi in the address ask the game for
// a puzzle, the file bar shows the code of the puzzle on the screen with a link to it,
// and a completed game leaves a result to share that tells nothing of the grid.

const Share = {
  shown: '',
  completed: 0,

  // The local date as AAAA-MM-GG; the test view may fix it (window.tramaparole.today).
  today() {
    const fixed = window.tramaparole && window.tramaparole.today;
    if (fixed) return fixed;
    const d = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return d.getFullYear() + '-' + two(d.getMonth() + 1) + '-' + two(d.getDate());
  },

  // The game's arguments from the address.
  args() {
    let hash = location.hash.slice(1);
    try {
      hash = decodeURIComponent(hash);
    } catch (e) {
      // A broken escape: the game refuses the code as typed.
    }
    if (hash.startsWith('partita=')) return ['--partita', hash.slice(8)];
    if (hash === 'oggi') return ['--oggi', this.today()];
    return [];
  },

  link(code) {
    return location.origin + location.pathname + '#partita=' + code;
  },

  // The Web Share API where the browser has it, else the clipboard.
  async send(text, url, done) {
    try {
      if (navigator.share) {
        await navigator.share(url ? {title: 'TRAMAPAROLE', text, url} : {title: 'TRAMAPAROLE', text});
        return;
      }
      await navigator.clipboard.writeText(url ? text + ' ' + url : text);
      done.textContent = 'copiato';
    } catch (e) {
      done.textContent = e && e.name === 'AbortError' ? '' : 'non copiato';
    }
  },

  build() {
    const bar = document.getElementById('bar');
    const span = (id) => {
      const s = document.createElement('span');
      s.id = id;
      s.hidden = true;
      return s;
    };
    this.puzzle = span('puzzle');
    this.code = document.createElement('a');
    this.code.id = 'puzzle-link';
    this.code.title = 'Copia il link a questa partita';
    this.said = document.createElement('span');
    this.said.setAttribute('role', 'status');
    this.puzzle.append('Partita: ', this.code, ' ', this.said);
    this.code.addEventListener('click', (e) => {
      e.preventDefault();
      this.code.blur();
      this.send('Gioca questa partita di TRAMAPAROLE:', this.code.href, this.said);
    });
    this.resultBox = span('result');
    this.resultText = document.createElement('span');
    this.resultText.id = 'result-text';
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = 'Condividi il risultato';
    this.resultSaid = document.createElement('span');
    this.resultSaid.setAttribute('role', 'status');
    button.addEventListener('click', () => {
      button.blur();
      this.send(this.resultText.textContent, '', this.resultSaid);
    });
    this.resultBox.append(this.resultText, ' ', button, ' ', this.resultSaid);
    bar.append(this.puzzle, this.resultBox);
  },

  // What the game says of its puzzle, looked at after each frame and at the end.
  poll() {
    if (typeof Module === 'undefined' || !Module._web_puzzle_info || typeof HEAPU8 === 'undefined') return;
    let info = '';
    for (let p = Module._web_puzzle_info(); HEAPU8[p] !== 0; p++) info += String.fromCharCode(HEAPU8[p]);
    if (info === this.shown) return;
    this.shown = info;
    const values = info.split('\t');
    const field = (name) => values[PUZZLE_INFO.indexOf(name)] || '';
    const [code, completed, result] = ['code', 'completed', 'result'].map(field);
    this.puzzle.hidden = !code;
    if (code && this.code.textContent !== code) {
      this.code.textContent = code;
      this.code.href = this.link(code);
      this.said.textContent = '';
    }
    if (Number(completed) > this.completed) {
      // A resumed game's puzzle is not known: no result for it.
      this.completed = Number(completed);
      this.resultBox.hidden = !code;
      // The game's own line, in code page 437.
      if (code) this.resultText.textContent = [...result].map((c) => CP437[c.charCodeAt(0)]).join('');
      this.resultSaid.textContent = '';
    }
  },
};

document.addEventListener('DOMContentLoaded', () => {
  Share.build();
  // The game's state changes only with a frame, and with its end.
  for (const name of ['frame', 'finish']) {
    const step = Page[name];
    Page[name] = function (...args) {
      step.apply(this, args);
      queueMicrotask(() => Share.poll());
    };
  }
});
