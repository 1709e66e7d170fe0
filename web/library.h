#pragma once
// The page's side of the game (web/library.js, which passes each call on to page.js):
// what the game imports from JavaScript. The native build of web/ links a fake page
// (test_world/fake_page.*) in their place, so the web backend's logic runs in unit tests.

#include <cstdint>

extern "C" {
double web_now_ms();
double web_wall_ms();  // since local midnight
// The page's pointer records since the last look, whole ones only (web/page_input.h).
int web_input(uint8_t* buf, int max);
// Returns after `ms` (never when negative), or sooner when input arrives and `keys`.
void web_sleep(double ms, int keys);
void web_frame(const uint8_t* cells, int size, double clears);
void web_tone(int freq, double start_ms, double length_ms);
int web_file_size(const char* name);  // -1 when there is no such file
void web_file_read(const char* name, uint8_t* buf);
int web_file_store(const char* name, const uint8_t* bytes, int size);  // 0, or full
void web_file_remove(const char* name);
int web_file_names(char* buf, int max);  // stored names, one a line
void web_finish(int status, const char* message);
// What the game waits for, as JSON in UTF-8 (web/web_backend.cpp's prompt_json), and a
// sentence it says, in UTF-8: the page's touch keys, text field and live region.
void web_prompt(const char* json);
void web_say(const char* sentence);
// The lock of a file among the page's tabs: 0 taken, 1 another tab holds it, 2 the
// browser gives no locks. Yields to the browser for the answer.
int web_lock(const char* name);
void web_unlock(const char* name);

// The page's call for each key event (web/web_backend.cpp): KeyboardEvent's key in UTF-8,
// its code and the modifiers (console/keys.h's bits). 1 when the game takes the key (the
// game's queue has it; the browser does nothing more with it), 0 for a key the browser
// keeps. Asked before the game runs, it only answers.
int web_key(const char* key, const char* code, int mods);
// The page's call for a touch key: the game's codes of a key its prompt offers, as the
// prompt gave them, into the game's queue (before the game runs: nothing).
void web_codes(const unsigned char* codes, int count);
}
