'use strict';
// The file bar: the player's files down as they are stored at the moment of the
// click, up through the game's own reading; the way out of a damaged file; the keys
// back to the game on a click or a tap on it.

// The files the game keeps in its folder, and what the page can do with each (the
// game's own table, GAME_FILES in tables.js).
const KEPT = GAME_FILES.filter((f) => f.exchanged).map((f) => f.name);
const RECORDS = GAME_FILES.filter((f) => f.kind === 'records').map((f) => f.name);
const SAVED = GAME_FILES.find((f) => f.flag); // the saved game, and its flag

Page.fileBar = {
  shown: '', // the names the bar lists now

  // The list of links, made again only when the set of stored files changes; each
  // link takes its bytes when it is clicked.
  refresh() {
    const names = KEPT.filter((n) => Page.fileBytes(n) !== null);
    const key = names.join(' ');
    if (key === this.shown) return;
    this.shown = key;
    const list = document.getElementById('downloads');
    list.textContent = '';
    for (const name of names) {
      const a = document.createElement('a');
      a.textContent = name;
      a.download = name;
      a.href = '#';
      a.addEventListener('click', () => this.fresh(a, name));
      list.append(a, ' ');
    }
    if (!names.length) list.textContent = 'nessuno';
  },
  // The link's address made from the bytes stored now.
  fresh(a, name) {
    const bytes = Page.fileBytes(name);
    if (a.href.startsWith('blob:')) URL.revokeObjectURL(a.href);
    a.href = URL.createObjectURL(new Blob([Uint8Array.from(bytes || '', (c) => c.charCodeAt(0))]));
  },

  // After a file error: for each stored file of the game, the delivered copy back, or
  // the saved game or the records table away, each after a confirmation.
  offerRepair(message) {
    const box = document.getElementById('repair');
    box.textContent = '';
    const named = KEPT.filter((n) => message.includes(n));
    if (!named.length) return;
    const stored = Page.storedNames();
    const names = KEPT.filter((n) => stored.includes(n));
    if (!names.length) return;
    const p = document.createElement('p');
    p.textContent = 'Un file del gioco non si legge. Puoi rimediare così:';
    box.append(p);
    for (const name of names) box.append(this.repairRow(name, named.includes(name)));
  },
  repairRow(name, named) {
    const row = document.createElement('p');
    let label, done;
    if (name === SAVED.name) {
      label = 'Elimina la partita salvata (' + name + ')';
      done = 'Partita salvata eliminata';
    } else if (RECORDS.includes(name)) {
      label = 'Elimina la tabella dei record (' + name + ')';
      done = 'Tabella dei record eliminata: torna quella originale';
    } else {
      label = 'Ripristina la copia originale di ' + name;
      done = name + ' ripristinato';
    }
    const act = document.createElement('button');
    act.type = 'button';
    act.textContent = label;
    if (named) act.classList.add('named');
    act.addEventListener('click', () => {
      row.textContent = '';
      const q = document.createElement('span');
      q.textContent = 'Sei sicuro? ' + label + '. ';
      const yes = document.createElement('button');
      yes.type = 'button';
      yes.textContent = 'Sì';
      const no = document.createElement('button');
      no.type = 'button';
      no.textContent = 'No';
      yes.addEventListener('click', () => {
        row.textContent = this.repair(name) ? done : 'Non è stato possibile: lo spazio del browser è pieno';
      });
      no.addEventListener('click', () => row.replaceWith(this.repairRow(name, named)));
      row.append(q, yes, ' ', no);
      yes.focus();
    });
    row.append(act);
    return row;
  },
  repair(name) {
    let ok = true;
    if (name === SAVED.name) {
      Page.removeFile(name);
      // No saved game: the flag says so, as the game writes it.
      ok = Page.storeFile(SAVED.flag, Page.delivered[SAVED.flag] || '0\r\n');
    } else if (RECORDS.includes(name)) {
      Page.removeFile(name);
    } else if (Object.prototype.hasOwnProperty.call(Page.delivered, name)) {
      ok = Page.storeFile(name, Page.delivered[name]);
    } else {
      Page.removeFile(name);
    }
    return ok;
  },
};

window.addEventListener('DOMContentLoaded', () => {
  // Another tab wrote the folder: the bar lists what is there now.
  window.addEventListener('storage', (e) => {
    if (e.key === null || e.key.startsWith(PREFIX)) Page.fileBar.refresh();
  });
  // A click or a tap on the game gives it the keys again, wherever the focus was.
  const back = () => {
    const f = document.activeElement;
    if (f && f !== document.body && f.closest('#bar, #end, #keys, #repair')) f.blur();
  };
  document.getElementById('console').addEventListener('pointerdown', back, true);
  document.querySelector('main').addEventListener('pointerdown', (e) => {
    if (!e.target.closest('#end')) back();
  }, true);
});
