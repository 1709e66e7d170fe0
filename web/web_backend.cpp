/*
 * Carries the game's calls out to the page through the web_ functions and brings the page's keys
 * and pointer events back as bytes in the game's queue. Keys are pushed in by web_key and
 * web_codes and gather in the live backend until its next look; pointer records are fetched at
 * that look, which both collect_keys and wait make. Frames, prompts and tones go out as they are
 * asked for, a frame only when it differs from the last. File writes gather in memory from create
 * through write, and rename hands them to the storage in one call.
 */
#include "web/web_backend.h"

#include <algorithm>
#include <cerrno>

#include "console/browser_keys.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "web/library.h"
#include "web/page_input.h"

namespace tp {

namespace {

// Bytes of pointer records one look can take. A click is a press of 4 bytes and a release of 3, so
// 585 clicks fit and a longer backlog needs another look.
constexpr int kInputBuffer = 4096;

// The game that takes the page's keys; none before it starts and after it ends.
WebBackend* playing = nullptr;

// The file's name in the storage: the game folder holds no folders.
std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Micros from_ms(double ms) { return Micros(static_cast<int64_t>(ms * 1000.0)); }
double to_ms(Micros t) { return static_cast<double>(t.count()) / 1000.0; }

}  // namespace

std::string utf8_text(const std::string& cp437) {
    std::string out;
    for (const char c : cp437) {
        // Where char is signed, 0x8D would be negative and pass for ASCII; unsigned, it is 141 and
        // becomes the two bytes C3 AC.
        const auto b = static_cast<uint8_t>(c);
        out += b < 128 ? std::string(1, c) : utf8(cp437_to_unicode(b));
    }
    return out;
}

namespace {

// A JSON string of code page 437 text.
std::string json_text(const std::string& cp437) {
    std::string out = "\"";
    for (const char c : utf8_text(cp437)) {
        const auto b = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (b < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

const char* kind_name(Prompt::Kind k) {
    switch (k) {
        case Prompt::Kind::any_key:
            return "any";
        case Prompt::Kind::keys:
            return "keys";
        case Prompt::Kind::question:
            return "question";
        case Prompt::Kind::menu:
            return "menu";
        case Prompt::Kind::text:
            return "text";
        case Prompt::Kind::play:
            return "play";
        case Prompt::Kind::none:
            break;
    }
    return "none";
}

}  // namespace

std::string prompt_json(const Prompt& p) {
    std::string j =
        std::string(R"({"kind":")") + kind_name(p.kind) + R"(","text":)" + json_text(p.text);
    j += ",\"items\":[";
    for (size_t i = 0; i < p.items.size(); ++i) j += (i ? "," : "") + json_text(p.items[i]);
    j += "],\"chosen\":" + std::to_string(p.chosen) + ",\"length\":" + std::to_string(p.length);
    j += ",\"value\":" + json_text(p.value) + ",\"keys\":[";
    for (size_t i = 0; i < p.keys.size(); ++i) {
        j += std::string(i ? "," : "") + "{\"label\":" + json_text(p.keys[i].label) + ",\"code\":[";
        for (size_t b = 0; b < p.keys[i].code.size(); ++b) {
            // Numbers, because a code may hold a zero byte: the up arrow is [0,72]. The cast keeps
            // bytes from 128 up from turning negative.
            j += (b ? "," : "") + std::to_string(static_cast<uint8_t>(p.keys[i].code[b]));
        }
        j += "]}";
    }
    j += "],\"moving\":[";
    for (size_t i = 0; i < p.moving.size(); ++i) {
        const Span& m = p.moving[i];
        j += std::string(i ? "," : "") + "[" + std::to_string(m.row) + "," + std::to_string(m.col) +
             "," + std::to_string(m.length) + "]";
    }
    const Targets& t = p.touch;
    // Read by position, so the order is part of the format: a prompt with no touch area gives
    // [0,0,0,0,1].
    j += "],\"touch\":[" + std::to_string(t.row) + "," + std::to_string(t.col) + "," +
         std::to_string(t.rows) + "," + std::to_string(t.cols) + "," + std::to_string(t.col_step);
    return j + "]}";
}

void WebBackend::prompt(const Prompt& p) { web_prompt(prompt_json(p).c_str()); }

void WebBackend::announce(const std::string& sentence) { web_say(utf8_text(sentence).c_str()); }

Micros WebBackend::now() { return from_ms(web_now_ms()); }

Micros WebBackend::wall_clock() { return from_ms(web_wall_ms()); }

WebBackend::WebBackend() { playing = this; }

WebBackend::~WebBackend() {
    // A newer backend may have taken the keys already; it must keep them when an older one goes.
    if (playing == this) playing = nullptr;
}

void WebBackend::take_input(std::deque<char>& queue) {
    // Typed keys go in ahead of the pointer events of the same look, whichever came first.
    queue.insert(queue.end(), typed_.begin(), typed_.end());
    typed_.clear();
    uint8_t buf[kInputBuffer];
    const int n = web_input(buf, kInputBuffer);
    for (int i = 0; i < n;) {
        const char kind = static_cast<char>(buf[i]);
        const auto len = static_cast<int>(record_length(kind));
        // A length of 0 is an unknown kind. Either way the rest of the buffer is dropped, as the
        // next record's start can't be known.
        if (len == 0 || i + len > n) break;  // not a whole record: the page sends none
        const uint8_t* r = buf + i + 1;
        if (kind == kPress.kind) {
            // A press can return codes too: those of an earlier gesture whose release never came.
            // They are queued before anything the new gesture gives.
            const std::string lost = gesture_.press(r[0] != 0, r[1], r[2], now());
            queue.insert(queue.end(), lost.begin(), lost.end());
        } else if (kind == kMove.kind) {
            gesture_.move(r[0], r[1]);
        } else {
            const std::string code = gesture_.release(r[0], r[1], now());
            queue.insert(queue.end(), code.begin(), code.end());
        }
        i += len;
    }
}

void WebBackend::collect_keys(std::deque<char>& queue) { take_input(queue); }

void WebBackend::wait(Micros until, std::deque<char>& queue) {
    // Input is taken before the clock is read, so a key already there is returned even when the
    // time has passed.
    take_input(queue);
    while (queue.empty()) {
        const Micros t = now();
        if (t >= until) return;
        // -1 stands for no time limit. A sleep that ends early does no harm: the loop looks for
        // input and works out the rest again.
        web_sleep(until == Micros::never() ? -1.0 : to_ms(until - t), 1);
        take_input(queue);
    }
}

void WebBackend::present(const Screen& screen) {
    std::vector<uint8_t> frame;
    frame.reserve(kFrameBytes);
    for (const auto& row : screen.cells()) {
        for (const Cell& c : row) {
            frame.push_back(c.ch);
            frame.push_back(c.fg);
            frame.push_back(c.bg);
        }
    }
    // The cursor is part of the comparison, so moving it alone sends a new frame.
    frame.push_back(static_cast<uint8_t>(screen.row()));
    frame.push_back(static_cast<uint8_t>(screen.col()));
    frame.push_back(screen.cursor_visible() ? 1 : 0);
    // Only a changed screen reaches the page.
    if (frame == frame_) return;
    frame_ = std::move(frame);
    web_frame(frame_.data(), static_cast<int>(frame_.size()), static_cast<double>(screen.clears()));
}

void WebBackend::sound(int freq, Micros length) {
    if (length <= Micros()) return;
    const Micros t = now();
    // A tone asked for slightly late starts where the last one ended, so delays don't add up:
    // after an end at 1100 ms, one asked for at 1125 starts at 1100. After a 40 ms gap it starts
    // at the present time. A rest moves sound_end_ on as well.
    const Micros start = tone_start(t, sound_end_, !sounded_);
    sounded_ = true;
    sound_end_ = start + length;
    if (freq > 0) web_tone(freq, to_ms(start), to_ms(length));
    // The time is the clock's: the tone's end, whatever the audio does.
    for (Micros left = sound_end_ - now(); left > Micros(); left = sound_end_ - now()) {
        web_sleep(to_ms(left), 0);
    }
}

void WebBackend::end(const Screen& last, int status, const std::string& message, bool /*fault*/) {
    present(last);
    web_finish(status, message.c_str());
}

int WebFiles::info(const std::string& path, Info& info) {
    for (const auto& [handle, twin] : twins_) {
        if (twin.path == path) {
            info = {true, 0644};
            return 0;
        }
    }
    // A negative size means no such file; 0 is an empty file that exists.
    if (web_file_size(name_of(path).c_str()) < 0) return ENOENT;
    info = {true, 0644};
    return 0;
}

// EINVAL is the POSIX answer for a path that is not a link.
int WebFiles::read_link(const std::string& /*path*/, std::string& /*link*/) { return EINVAL; }

int WebFiles::read(const std::string& path, std::size_t max, std::string& data) {
    const std::string name = name_of(path);
    const int size = web_file_size(name.c_str());
    if (size < 0) return ENOENT;
    // The extra byte gives an empty file a real buffer to point at.
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1);
    web_file_read(name.c_str(), buf.data());
    if (static_cast<size_t>(size) > max) return EFBIG;
    data.assign(buf.begin(), buf.begin() + size);
    return 0;
}

int WebFiles::create(std::string& path, std::size_t suffix, const Info& /*like*/, int& handle) {
    // The run of X's before the suffix becomes the twin's number.
    const size_t end = path.size() >= suffix ? path.size() - suffix : 0;
    size_t begin = end;
    while (begin > 0 && path[begin - 1] == 'X') --begin;
    // With a suffix of 4, the second twin of "./contr.dtXXXXXX.new" becomes
    // "./contr.dt000002.new". A number longer than the run is not cut; the name grows. The caller
    // gets the new name back in path.
    std::string number = std::to_string(++made_);
    number.insert(0, end - begin > number.size() ? end - begin - number.size() : 0, '0');
    path.replace(begin, end - begin, number);
    // Twins and locks share one counter, so no handle stands for both.
    handle = next_++;
    twins_[handle] = {path, ""};
    return 0;
}

int WebFiles::write(int handle, const std::string& bytes) {
    auto it = twins_.find(handle);
    if (it == twins_.end()) return EBADF;
    it->second.bytes += bytes;
    return 0;
}

int WebFiles::sync(int /*handle*/) { return 0; }

// The twin outlives its closing, because rename still needs its bytes; only rename or remove drops
// it.
int WebFiles::close(int /*handle*/) { return 0; }

int WebFiles::rename(const std::string& from, const std::string& to) {
    for (auto it = twins_.begin(); it != twins_.end(); ++it) {
        if (it->second.path != from) continue;
        const std::string& b = it->second.bytes;
        const int full =
            web_file_store(name_of(to).c_str(), reinterpret_cast<const uint8_t*>(b.data()),
                           static_cast<int>(b.size()));
        // Dropped even when the storage is full, so a failed rename can't be tried again without a
        // new twin. b points into the twin and must not be used after this.
        twins_.erase(it);
        return full ? ENOSPC : 0;
    }
    return ENOENT;
}

void WebFiles::remove(const std::string& path) {
    for (auto it = twins_.begin(); it != twins_.end(); ++it) {
        if (it->second.path == path) {
            twins_.erase(it);
            return;
        }
    }
    web_file_remove(name_of(path).c_str());
}

void WebFiles::sync_folder(const std::string& /*dir*/) {}

std::vector<std::string> WebFiles::entries(const std::string& /*dir*/) {
    std::vector<char> buf(8192);
    const int n = web_file_names(buf.data(), static_cast<int>(buf.size()));
    std::vector<std::string> names;
    std::string name;
    for (int i = 0; i < n; ++i) {
        if (buf[static_cast<size_t>(i)] != '\n') {
            // A name counts only once its newline is read; empty ones are skipped.
            name += buf[static_cast<size_t>(i)];
        } else if (!name.empty()) {
            names.push_back(name);
            name.clear();
        }
    }
    for (const auto& [handle, twin] : twins_) names.push_back(name_of(twin.path));
    return names;
}

unsigned WebFiles::new_file_mode() { return 0644; }

int WebFiles::lock(const std::string& path, int& handle) {
    const std::string name = name_of(path);
    const int got = web_lock(name.c_str());
    // 1 means the lock is held elsewhere, which callers can tell from a lock that failed. handle
    // is set only on success.
    if (got == 1) return EWOULDBLOCK;
    if (got != 0) return ENOLCK;
    handle = next_++;
    locks_[handle] = name;
    return 0;
}

void WebFiles::unlock(int handle) {
    auto it = locks_.find(handle);
    if (it == locks_.end()) return;
    web_unlock(it->second.c_str());
    locks_.erase(it);
}

}  // namespace tp

extern "C" int web_key(const char* key, const char* code, int mods) {
    const std::string k = tp::browser_key(key, code, mods);
    // The answer says whether the key is one of the game's, and is the same with no game running;
    // the key itself is then dropped.
    if (k.empty()) return 0;
    if (tp::playing) tp::playing->typed(k);
    return 1;
}

extern "C" void web_codes(const unsigned char* codes, int count) {
    if (tp::playing && count > 0) {
        // The count is needed because codes may contain zero bytes, where a C string would end.
        tp::playing->typed(std::string(reinterpret_cast<const char*>(codes), count));
    }
}
