// The game's calls into the page (web/web_backend.cpp): each passes on to Page
// (page/page.js), which owns the screen, the input, the sound and the storage.
mergeInto(LibraryManager.library, {
  web_now_ms: function () {
    return performance.now();
  },
  web_wall_ms: function () {
    const d = new Date();
    return d - new Date(d.getFullYear(), d.getMonth(), d.getDate());
  },
  web_input: function (buf, max) {
    return Page.takeInput(HEAPU8, buf, max);
  },
  web_sleep: function (ms, keys) {
    return Asyncify.handleSleep(function (wakeUp) {
      Page.sleep(ms, keys !== 0, wakeUp);
    });
  },
  web_frame: function (cells, size, clears) {
    Page.frame(HEAPU8.slice(cells, cells + size), clears);
  },
  web_tone: function (freq, start, length) {
    Page.tone(freq, start, length);
  },
  web_file_size: function (name) {
    const v = Page.fileBytes(UTF8ToString(name));
    return v === null ? -1 : v.length;
  },
  web_file_read: function (name, buf) {
    const v = Page.fileBytes(UTF8ToString(name)) || '';
    for (let i = 0; i < v.length; i++) HEAPU8[buf + i] = v.charCodeAt(i) & 255;
  },
  web_file_store: function (name, bytes, size) {
    let s = '';
    for (let i = 0; i < size; i++) s += String.fromCharCode(HEAPU8[bytes + i]);
    return Page.storeFile(UTF8ToString(name), s) ? 0 : 1;
  },
  web_file_remove: function (name) {
    Page.removeFile(UTF8ToString(name));
  },
  web_file_names: function (buf, max) {
    const s = Page.storedNames().join('\n') + '\n';
    const n = Math.min(s.length, max);
    for (let i = 0; i < n; i++) HEAPU8[buf + i] = s.charCodeAt(i) & 255;
    return n;
  },
  web_finish: function (status, message) {
    let m = '';
    for (let p = message; HEAPU8[p] !== 0; p++) m += String.fromCharCode(HEAPU8[p]);
    Page.finish(status, m);
  },
});
