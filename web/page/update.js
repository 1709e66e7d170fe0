'use strict';
// A new version of the page: the service worker (sw.js) fills a cache of its own and
// waits. Before the game starts the page takes it at once; a game in play is never
// reloaded under the player: the page says that the new version is ready, and takes it
// at the next start.

Page.update = {
  registration: null,
  controlled: false, // a worker served this page: a new one is an update
  taking: false,

  register() {
    if (!('serviceWorker' in navigator)) return;
    this.controlled = !!navigator.serviceWorker.controller;
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      if (this.controlled && this.taking) location.reload();
      this.controlled = true;
    });
    navigator.serviceWorker.register('sw.js').then((reg) => {
      this.registration = reg;
      this.watch(reg);
    }).catch(() => {});
  },
  watch(reg) {
    if (reg.waiting && this.controlled) this.ready();
    const follow = (w) => {
      if (!w) return;
      w.addEventListener('statechange', () => {
        if (w.state === 'installed' && this.controlled) this.ready();
      });
    };
    // The browser may have found a new version on its own before the page was ready.
    follow(reg.installing);
    reg.addEventListener('updatefound', () => follow(reg.installing));
  },
  // A new version is installed and waits.
  ready() {
    if (!this.idle()) {
      document.getElementById('notice').textContent =
        'È pronta una nuova versione del gioco: arriverà alla prossima partita.';
      document.body.classList.add('update');
      Page.fit();
      return;
    }
    this.take();
  },
  idle() {
    return !Page.started && !Page.wanted && !Page.ended;
  },
  take() {
    const w = this.registration && this.registration.waiting;
    if (!w) return false;
    this.taking = true;
    w.postMessage('take');
    return true;
  },
  // "Gioca ancora": the next start, with the new version where one waits.
  restart() {
    if (!this.take()) location.reload();
  },
};

// Once the page is ready: the worker's install then finds in the browser's cache all
// that the page has loaded, and takes nothing from the page's own first loading.
window.addEventListener('DOMContentLoaded', () => {
  const body = document.body;
  if (body.classList.contains('ready')) return Page.update.register();
  const seen = new MutationObserver(() => {
    if (!body.classList.contains('ready')) return;
    seen.disconnect();
    Page.update.register();
  });
  seen.observe(body, { attributes: true, attributeFilter: ['class'] });
});
