'use strict';
// Puzzle codes on the page: #partita=CODICE, #oggi and #giorno=AAAA-MM-GG in the address
// ask the game for a puzzle (the game reads the address, and refuses what it cannot
// play), the file bar shows the code of the puzzle on the screen with a link to it, a
// completed game leaves a result to share that tells nothing of the grid but carries its
// way back (its code and link), and after a day's puzzle the bar shows the days played.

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

  // The address after its "#", as the player typed it.
  address() {
    const hash = location.hash.slice(1);
    try {
      return decodeURIComponent(hash);
    } catch (e) {
      return hash; // a broken escape: the game says what is wrong with it as typed
    }
  },

  // The game's arguments: the address and the day, for the game to read.
  args() {
    const address = this.address();
    return address ? ['--indirizzo', address, this.today()] : [];
  },

  // A text into the game's memory as UTF-8, ended by a zero; free it after.
  text(s) {
    const bytes = new TextEncoder().encode(s);
    const p = Module._malloc(bytes.length + 1);
    HEAPU8.set(bytes, p);
    HEAPU8[p + bytes.length] = 0;
    return p;
  },

  // A new address while the game runs: the next new game plays what it asks.
  ask() {
    if (!Page.started || Page.ended || !Module._web_ask) return;
    const address = this.text(this.address());
    const today = this.text(this.today());
    let said = '';
    for (let p = Module._web_ask(address, today); HEAPU8[p] !== 0; p++) said += CP437[HEAPU8[p]];
    Module._free(address);
    Module._free(today);
    this.askSaid.textContent = said ? said : location.hash ? 'La prossima partita nuova gioca quella dell\'indirizzo.' : '';
    this.without.hidden = !said;
  },

  // Away with the address: the next game, or the next start, draws from the clock.
  forget() {
    history.replaceState(null, '', location.pathname + location.search);
    if (Page.ended) {
      Page.update.restart();
      return;
    }
    this.ask();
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
      this.send(this.resultText.textContent, this.resultLink, this.resultSaid);
    });
    this.resultBox.append(this.resultText, ' ', button, ' ', this.resultSaid);
    this.days = span('days');
    this.asked = document.createElement('span');
    this.asked.id = 'asked';
    this.askSaid = document.createElement('span');
    this.askSaid.setAttribute('role', 'status');
    this.without = document.createElement('button');
    this.without.type = 'button';
    this.without.textContent = 'Gioca senza codice';
    this.without.hidden = true;
    this.without.addEventListener('click', () => {
      this.without.blur();
      this.forget();
    });
    this.asked.append(this.askSaid, ' ', this.without);
    bar.append(this.puzzle, this.resultBox, this.days, this.asked);
    document.getElementById('without').addEventListener('click', () => this.forget());
    window.addEventListener('hashchange', () => this.ask());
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
    const [code, completed, result, days] = ['code', 'completed', 'result', 'days'].map(field);
    const cp437 = (t) => [...t].map((c) => CP437[c.charCodeAt(0)]).join('');
    this.days.hidden = !days;
    this.days.textContent = days ? cp437(days) : '';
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
      if (code) this.resultText.textContent = cp437(result);
      // The way back to the same puzzle, shared with the result.
      this.resultLink = code ? this.link(code) : '';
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
