/*
 * Checks an uploaded file by running the game's own readers on it, over a layer in memory where
 * the upload hides the stored file of the same name. The page's call hands name and bytes to
 * check_upload, which turns away names that are not exchanged and picks a reader by the file's
 * kind. A reader that ends the program throws ProgramExit, which is caught and becomes the
 * refusal; the days reader returns its trouble instead. An empty answer means the reading went
 * through.
 */
#include "web/upload.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "console/exit.h"
#include "screens/selez.h"
#include "state/game_files.h"
#include "state/search_types.h"
#include "state/stato.h"
#include "store/giorni.h"
#include "store/salva.h"
#include "web/web_backend.h"

namespace tp {

namespace {

// The game folder as stored, with the upload in its place; what the reading
// writes stays here.
class CheckFiles : public Files {
public:
    // The key is the name as given, while lookups drop the folder, so `name` has to be a bare file
    // name.
    CheckFiles(std::string name, std::string bytes) { files_[std::move(name)] = std::move(bytes); }

    int info(const std::string& path, Info& info) override {
        if (files_.contains(name_of(path))) {
            info = {true, 0644};
            return 0;
        }
        return stored_.info(path, info);
    }
    int read_link(const std::string& /*path*/, std::string& /*link*/) override { return EINVAL; }
    int read(const std::string& path, std::size_t max, std::string& data) override {
        auto it = files_.find(name_of(path));
        if (it == files_.end()) return stored_.read(path, max, data);
        // A file of exactly `max` bytes still passes; a larger one is refused whole and `data`
        // stays as it was.
        if (it->second.size() > max) return EFBIG;
        data = it->second;
        return 0;
    }
    // There is one pending text, `new_`, and the handle is never looked at, so only one file can
    // be in writing at a time: a second create empties what the first had gathered.
    int create(std::string& path, std::size_t /*suffix*/, const Info& /*like*/,
               int& handle) override {
        path += ".new";
        handle = 1;
        new_ = "";
        return 0;
    }
    int write(int /*handle*/, const std::string& bytes) override {
        new_ += bytes;
        return 0;
    }
    int sync(int /*handle*/) override { return 0; }
    int close(int /*handle*/) override { return 0; }
    // Whatever `from` says, the pending text becomes the content of `to`, and later calls of info
    // and read find it before the stored file.
    int rename(const std::string& /*from*/, const std::string& to) override {
        files_[name_of(to)] = new_;
        return 0;
    }
    void remove(const std::string& /*path*/) override {}
    void sync_folder(const std::string& /*dir*/) override {}
    std::vector<std::string> entries(const std::string& /*dir*/) override { return {}; }
    unsigned new_file_mode() override { return 0644; }

private:
    static std::string name_of(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ? path : path.substr(slash + 1);
    }
    std::map<std::string, std::string> files_;
    std::string new_;
    WebFiles stored_;
};

}  // namespace

bool uploadable(const std::string& name) {
    const GameFile* f = game_file(name);
    return f != nullptr && f->exchanged;
}

std::string check_upload(const std::string& name, const std::string& bytes) {
    if (!uploadable(name)) return "Bad file name: " + name;
    CheckFiles files(name, bytes);
    HeadlessBackend backend(files);
    Console con(backend, ".");
    auto s = std::make_unique<Stato>();
    try {
        const GameFile& f = *game_file(name);
        if (f.kind == FileKind::records) {
            // SELEZ is given no file name in its arguments, so the type and the name go into the
            // state before the call.
            s->TIPO2 = static_cast<int16_t>(first_type_of(f.family));
            s->NOMSELEZ = name;
            SELEZ(*s, con, 0, 1);
        } else if (f.kind == FileKind::settings || f.kind == FileKind::search_type) {
            // Read as the settings and search-type screens read them.
            con.open_input(name);
            // The colours file is read as five numbers, another settings file as one, a search
            // type as one text; what follows them is not read.
            const int items = std::string_view(f.name) == kColoursFile.name ? 5 : 1;
            for (int i = 0; i < items; ++i) {
                if (f.kind == FileKind::search_type) {
                    con.input_text();
                } else {
                    con.input_int();
                }
            }
            con.close_file();
        } else if (f.kind == FileKind::days) {
            if (std::string trouble = read_days(bytes).trouble; !trouble.empty()) return trouble;
        } else if (std::string_view(f.name) == kSavedFlagFile.name) {
            CONTROF(*s, con, 1);
            // A flag that says there is a saved game comes with the one it names: the
            // title's P reads it next.
            if (s->CONTRO == 1) {
                if (!con.file_exists(kSavedGameFile.name)) {
                    // The text is in code page 437, where byte 8A is è. The colon after it also
                    // ends the hex escape, which would swallow a following hex digit.
                    return std::string("segna una partita salvata, ma ") + kSavedGameFile.name +
                           " non c'\x8A: carica anche " + kSavedGameFile.name;
                }
                // The saved game is read as well, so one that cannot be read refuses the flag too.
                LEGREGFILE(*s, con, 1, kSavedGameFile.name);
            }
        } else {
            LEGREGFILE(*s, con, 1, name);
        }
    } catch (const ProgramExit& e) {
        // An empty message needs a text in its place, because "" would tell the caller that the
        // file is good.
        return e.message.empty() ? "Path/File access error: " + name : e.message;
    }
    return "";
}

}  // namespace tp

// The page's call (exported by the build): the message in code page 437, "" when the
// file is good.
extern "C" const char* web_check_upload(const char* name, const char* bytes, int size) {
    // Static, so that the pointer outlives the return; the next call overwrites the text.
    static std::string message;
    message = tp::check_upload(name, std::string(bytes, static_cast<size_t>(size)));
    return message.c_str();
}
