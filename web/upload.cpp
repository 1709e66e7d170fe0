#include "web/upload.h"

#include <deque>
#include <map>
#include <memory>

#include "console/console.h"
#include "console/exit.h"
#include "screens/selez.h"
#include "state/stato.h"
#include "store/salva.h"
#include "web/web_backend.h"

namespace tp {

namespace {

// The game folder as stored, with the upload in its place; what the reading
// writes stays here.
class CheckFiles : public Files {
public:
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
        if (it->second.size() > max) return EFBIG;
        data = it->second;
        return 0;
    }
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

// Nothing shown, no sound, no time: a wait for a key gets Enter at once.
class CheckBackend : public Backend {
public:
    CheckBackend(const std::string& name, const std::string& bytes) : files_(name, bytes) {}
    Micros now() override { return clock_; }
    Micros wall_clock() override { return Micros(); }
    void collect_keys(std::deque<char>& /*queue*/) override {}
    void wait(Micros until, std::deque<char>& queue) override {
        clock_ = until < 1000000_s ? until : clock_ + 1_s;
        queue.push_back('\r');
    }
    void present(const Screen& /*screen*/) override {}
    void sound(int /*freq*/, Micros length) override { clock_ += length; }
    Files& files() override { return files_; }

private:
    Micros clock_;
    CheckFiles files_;
};

}  // namespace

bool uploadable(const std::string& name) {
    return name == "salva.dt" || name == "contr.dt" || name == "tempo.max" ||
           name == "tempo2.max" || name == "colori.col" || name == "impo.dxl" ||
           name == "ricer.tip";
}

std::string check_upload(const std::string& name, const std::string& bytes) {
    if (!uploadable(name)) return "Bad file name: " + name;
    CheckBackend backend(name, bytes);
    Console con(backend, ".");
    auto s = std::make_unique<Stato>();
    try {
        if (name == "salva.dt") {
            LEGREGFILE(*s, con, 1, name);
        } else if (name == "contr.dt") {
            CONTROF(*s, con, 1);
        } else if (name == "colori.col" || name == "impo.dxl" || name == "ricer.tip") {
            // Read as the settings and search-type screens read them.
            con.open_input(name);
            const int items = name == "colori.col" ? 5 : 1;
            for (int i = 0; i < items; ++i) {
                if (name == "ricer.tip") {
                    con.input_text();
                } else {
                    con.input_int();
                }
            }
            con.close_file();
        } else {
            s->TIPO2 = name == "tempo.max" ? 1 : 6;
            s->NOMSELEZ = name;
            SELEZ(*s, con, 0, 1);
        }
    } catch (const ProgramExit& e) {
        return e.message.empty() ? "Path/File access error: " + name : e.message;
    }
    return "";
}

}  // namespace tp

// The page's call (exported by the build): the message in code page 437, "" when the
// file is good.
extern "C" const char* web_check_upload(const char* name, const char* bytes, int size) {
    static std::string message;
    message = tp::check_upload(name, std::string(bytes, static_cast<size_t>(size)));
    return message.c_str();
}
