// The program: the command line, the real terminal and sound, the shared state,
// the main loop.

#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "console/console.h"
#include "console/exit.h"
#include "game/main_loop.h"
#include "screens/selez.h"
#include "state/stato.h"
#include "terminal/glyphs.h"
#include "terminal/real_backend.h"

namespace {

// The commit the build was made from (set by the build).
constexpr const char* kBuild = TP_BUILD_VERSION;

const char* const kUsage =
    "Uso: tramaparole [OPZIONE]\n"
    "Trova le diciotto parole (o numeri) nascoste nella griglia. Si gioca in un\n"
    "terminale di almeno 80x25; i file del gioco stanno nella cartella corrente.\n"
    "\n"
    "Opzioni:\n"
    "  -h, --help      mostra questo aiuto ed esce\n"
    "  -V, --version   mostra la versione ed esce\n"
    "  -s, --scores    stampa i primi dieci posti (parole e numeri) ed esce\n"
    "      --no-mouse  gioca senza il mouse\n"
    "\n"
    "Tasti: frecce e Ctrl+frecce spostano il cursore, Invio sceglie la lettera,\n"
    "Spazio conferma la parola, Ctrl+S attiva o disattiva l'audio, P pausa,\n"
    "S salva la partita, F1 primi dieci posti, Esc menu, Ctrl+Z sospende.\n"
    "Mouse: un clic su una lettera la sceglie, trascinare lungo una riga sceglie\n"
    "le lettere in fila, il tasto destro conferma la parola.\n";

int leave(const char* prefix, const std::string& message, int status) {
    // Messages are code page 437, like the screen; the terminal wants its own set.
    if (!message.empty()) {
        std::fprintf(stderr, "%s%s\n", prefix, tp::cp437_to_locale(message).c_str());
    }
    return status;
}

// No terminal: nothing to show, no keys (a wait gets Enter at once), no sound.
class NoTerminal : public tp::Backend {
public:
    tp::Micros now() override { return clock_; }
    tp::Micros wall_clock() override { return tp::Micros(); }
    void collect_keys(std::deque<char>& /*queue*/) override {}
    void wait(tp::Micros until, std::deque<char>& queue) override {
        using tp::operator""_s;
        clock_ = until < 1000000000_s ? until : clock_ + 1_s;
        queue.push_back('\r');
    }
    void present(const tp::Screen& /*screen*/) override {}
    void sound(int /*freq*/, tp::Micros length) override { clock_ += length; }
    tp::Files& files() override { return files_; }

private:
    tp::Micros clock_;
    tp::DiskFiles files_;
};

// Code page 437 text in the player's character set (UTF-8, else ISO 8859-1).
std::string for_locale(const std::string& text) {
    const char* cs = nl_langinfo(CODESET);
    bool utf8 = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    std::string out;
    for (char c : text) {
        char32_t u = tp::cp437_to_unicode(static_cast<uint8_t>(c));
        if (static_cast<unsigned char>(c) < 128) {
            out += c;
        } else if (utf8) {
            out += tp::utf8(u);
        } else {
            out += u < 256 ? static_cast<char>(u) : '?';
        }
    }
    return out;
}

// The two top-ten tables of the game folder as the game shows them, as text.
int print_scores() {
    std::setlocale(LC_CTYPE, "");
    NoTerminal none;
    tp::Console con(none, ".");
    auto s = std::make_unique<tp::Stato>();
    std::string out;
    try {
        for (int tipo : {1, 6}) {
            s->TIPO2 = static_cast<int16_t>(tipo);
            s->NOMSELEZ = tipo == 6 ? "tempo2.max" : "tempo.max";
            tp::SELEZ(*s, con, 0, 1);
            if (!out.empty()) out += "\n";
            out += "Primi dieci posti " + con.screen().row_text(24).substr(28, 25) + "\n";
            for (int row = 5; row <= 14; ++row) {
                std::string line = con.screen().row_text(row).substr(16, 47);
                out += for_locale(line) + "\n";
            }
        }
    } catch (const tp::ProgramExit& e) {
        return leave("tramaparole: ", e.message, e.status);
    }
    std::fputs(out.c_str(), stdout);
    return 0;
}

int play(bool mouse) {
    std::unique_ptr<tp::RealBackend> backend;
    try {
        backend = std::make_unique<tp::RealBackend>(mouse);
    } catch (const std::exception& e) {
        return leave("tramaparole: ", e.what(), 1);
    }
    // The last screen the game drew stays in the terminal after it is restored.
    tp::Console con(*backend, ".");
    try {
        auto s = std::make_unique<tp::Stato>();
        tp::main_loop(*s, con);
    } catch (const tp::ProgramExit& e) {
        backend->restore(con.screen(), e.status);
        return leave("", e.message, e.status);
    } catch (const std::exception& e) {
        backend->restore(con.screen(), 1);
        return leave("tramaparole: ", e.what(), 1);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool mouse = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (a == "-V" || a == "--version") {
            std::printf("tramaparole 4.1\nbuild %s\n", kBuild);
            return 0;
        }
        if (a == "-s" || a == "--scores") return print_scores();
        if (a == "--no-mouse") {
            mouse = false;
            continue;
        }
        std::fprintf(stderr, "tramaparole: opzione sconosciuta: %s\n\n%s", a.c_str(), kUsage);
        return 2;
    }
    return play(mouse);
}
