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
    for (const name of names) list.append(this.link(name), ' ');
    if (!names.length) list.textContent = 'nessuno';
  },
  // A link that downloads file `name` as it is stored when it is clicked.
  link(name) {
    const a = document.createElement('a');
    a.textContent = name;
    a.download = name;
    a.href = '#';
    a.addEventListener('click', () => this.fresh(a, name));
    return a;
  },
  // The link's address made from the bytes stored now.
  fresh(a, name) {
    const bytes = Page.fileBytes(name);
    if (a.href.startsWith('blob:')) URL.revokeObjectURL(a.href);
    a.href = URL.createObjectURL(new Blob([Uint8Array.from(bytes || '', (c) => c.charCodeAt(0))]));
  },

  // After a file error: for each stored file of the game, the delivered copy back, or
  // the saved game or the records table away, each after a confirmation. A full storage
  // gets only what frees it.
  offerRepair(message) {
    const box = document.getElementById('repair');
    box.textContent = '';
    if (message.startsWith('Disk full')) {
      this.offerSpace(box, message.slice(message.indexOf(':') + 1).trim());
      return;
    }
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
  // The storage is full: first a copy of every file of the player's to keep, then the
  // saved game away (it is the one that can grow), with a warning of its own. A copy
  // back of a delivered file would free nothing.
  offerSpace(box, name) {
    const p = document.createElement('p');
    p.textContent = 'Lo spazio del browser per questa pagina è pieno: ' +
      (name ? name + ' non è stato scritto. ' : '') +
      'Per fare spazio puoi:';
    box.append(p);
    const stored = Page.storedNames().filter((n) => KEPT.includes(n));
    if (stored.length) {
      const copy = document.createElement('p');
      copy.className = 'copy';
      copy.append('Scarica prima una copia dei tuoi file, da tenere: ');
      for (const n of stored) copy.append(this.link(n), ' ');
      box.append(copy);
    }
    if (stored.includes(SAVED.name)) box.append(this.spaceRow());
  },
  spaceRow() {
    const row = document.createElement('p');
    const label = 'Elimina la partita salvata (' + SAVED.name + ')';
    const act = document.createElement('button');
    act.type = 'button';
    act.textContent = label;
    act.addEventListener('click', () => {
      row.textContent = '';
      const q = document.createElement('span');
      q.textContent = 'Attenzione: la partita salvata andrà persa, e non si potrà riprendere. ' +
        'Scaricane prima una copia se vuoi tenerla. Eliminarla? ';
      const yes = document.createElement('button');
      yes.type = 'button';
      yes.textContent = 'Sì';
      const no = document.createElement('button');
      no.type = 'button';
      no.textContent = 'No';
      yes.addEventListener('click', () => {
        row.textContent = this.repair(SAVED.name) ? 'Partita salvata eliminata: c\'è di nuovo spazio'
          : 'Non è stato possibile: lo spazio del browser è ancora pieno';
      });
      no.addEventListener('click', () => row.replaceWith(this.spaceRow()));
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
