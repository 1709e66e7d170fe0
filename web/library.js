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
  // A wait unwinds the game out of main(): the runtime must know that the game lives on,
  // or it takes main()'s return for the program's end, stops, and ignores every wake-up
  // after (newer Emscripten keeps the runtime alive only while it is told so).
  web_sleep__deps: ['$runtimeKeepalivePush', '$runtimeKeepalivePop'],
  web_sleep: function (ms, keys) {
    return Asyncify.handleSleep(function (wakeUp) {
      runtimeKeepalivePush();
      Page.sleep(ms, keys !== 0, function () {
        runtimeKeepalivePop();
        wakeUp();
      });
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
  // One lock per file among the tabs of this page (the Web Locks API), so a tab reads,
  // changes and writes a file another tab adds to as one step. Asked without waiting:
  // 0 taken, 1 another tab holds it, 2 no locks in this browser (or not on this address).
  $TabLocks: { held: {} },
  // A game that aborts lets its locks go at once: the page stays open after it.
  $TabLocks__postset:
    "(function () { const was = Module['onAbort']; Module['onAbort'] = function (what) {" +
    ' for (const k in TabLocks.held) TabLocks.held[k](); TabLocks.held = {};' +
    ' if (was) was(what); }; })();',
  web_lock__deps: ['$TabLocks', '$runtimeKeepalivePush', '$runtimeKeepalivePop'],
  web_lock: function (name) {
    const key = 'tramaparole/' + UTF8ToString(name);
    if (!navigator.locks) return 2;
    return Asyncify.handleSleep(function (wakeUp) {
      let answered = false;
      runtimeKeepalivePush();  // as for web_sleep
      const answer = (v) => {
        if (!answered) {
          runtimeKeepalivePop();
          wakeUp(v);
        }
        answered = true;
      };
      navigator.locks.request(key, { ifAvailable: true }, function (lock) {
        if (!lock) return answer(1);
        return new Promise(function (release) {
          TabLocks.held[key] = release;
          answer(0);
        });
      }).catch(function () {
        answer(2);
      });
    });
  },
  web_unlock__deps: ['$TabLocks'],
  web_unlock: function (name) {
    const key = 'tramaparole/' + UTF8ToString(name);
    const release = TabLocks.held[key];
    delete TabLocks.held[key];
    // A moment more: the other tabs' copies of the storage hear of this tab's write
    // after it returned, and must before they may take the lock.
    if (release) setTimeout(release, 50);
  },
  web_prompt: function (json) {
    Page.prompt(JSON.parse(UTF8ToString(json)));
  },
  web_say: function (sentence) {
    Page.say(UTF8ToString(sentence));
  },
  web_finish: function (status, message) {
    let m = '';
    for (let p = message; HEAPU8[p] !== 0; p++) m += String.fromCharCode(HEAPU8[p]);
    Page.finish(status, m);
  },
});
