// The program: the command line, the real terminal and sound, the shared state,
// the main loop.

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/exit.h"
#include "game/main_loop.h"
#include "puzzle/codice.h"
#include "screens/selez.h"
#include "state/search_types.h"
#include "state/stato.h"
#include "terminal/glyphs.h"
#include "terminal/real_backend.h"
#include "terminal/terminal.h"

namespace {

// The commit the build was made from, set by the build; empty where it was built
// from a source tarball.
constexpr const char* kBuild = TP_BUILD_VERSION;

std::string version() {
    std::string v = "tramaparole 4.1\n";
    if (*kBuild) v += std::string("build ") + kBuild + "\n";
    return v;
}

// An argument as typed, its control bytes as "?": it goes to the player's terminal.
std::string visible(std::string arg) {
    for (char& c : arg) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return arg;
}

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
    "      --partita CODICE  la prossima partita nuova gioca la griglia del codice\n"
    "                  (come ABCDEF-GHJKLM, stampato alla fine del gioco)\n"
    "      --oggi      la prossima partita nuova gioca la partita del giorno del\n"
    "                  tipo scelto, la stessa per tutti\n"
    "      --giorno AAAA-MM-GG  la prossima partita nuova gioca la partita di quel\n"
    "                  giorno, dal 2000-01-01 a oggi\n"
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

// The table's text as the screen shows it in the player's locale: its own characters
// where it has them, plain ASCII where not, a glyph for every control byte.
std::string for_locale(const std::string& text) {
    const char* cs = nl_langinfo(CODESET);
    bool utf8 = cs && (std::strcmp(cs, "UTF-8") == 0 || std::strcmp(cs, "utf8") == 0);
    static const tp::GlyphTable glyphs = tp::locale_glyphs(utf8, "");
    std::string out;
    for (char c : text) out += glyphs[static_cast<uint8_t>(c)].bytes;
    return out;
}

// Standard output once written: a write that failed (a full disk, a closed
// terminal) is an error, as it is for every other file.
int close_stdout(int status) {
    if (std::fclose(stdout) != 0) {
        std::fprintf(stderr, "tramaparole: errore di scrittura: %s\n", std::strerror(errno));
        return status == 0 ? 1 : status;
    }
    return status;
}

// The two top-ten tables of the game folder as the game shows them, as text.
int print_scores() {
    tp::DiskFiles files;
    tp::HeadlessBackend none(files);
    tp::Console con(none, ".");
    auto s = std::make_unique<tp::Stato>();
    std::string out;
    try {
        for (const tp::RecordsFamily& f : tp::kFamilies) {
            s->TIPO2 = static_cast<int16_t>(tp::first_type_of(f.family));
            s->NOMSELEZ = f.records;
            tp::SELEZ(*s, con, 0, 1);
            if (!out.empty()) out += "\n";
            out += "Primi dieci posti " + con.screen().row_text(24).substr(28, 25) + "\n";
            for (int row = 5; row <= 14; ++row) {
                out += for_locale(con.screen().row_text(row).substr(16, 47)) + "\n";
            }
        }
    } catch (const tp::ProgramExit& e) {
        return leave("tramaparole: ", e.message, e.status);
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return close_stdout(0);
}

// The puzzle of the last new game, once the terminal is restored, with the line that
// plays it again (nothing after a resumed game, whose seed is not saved); and after a
// game of a day's puzzle, the days played.
// The command is the one the launcher was started by (TRAMAPAROLE_COMANDO, which it sets),
// else the installed name.
void print_last_puzzle(const tp::Stato& s) {
    if (s.puzzle.TIPO2 == 0) {
        if (!s.days_line.empty()) std::printf("%s\n", tp::cp437_to_locale(s.days_line).c_str());
        return;
    }
    const char* command = std::getenv("TRAMAPAROLE_COMANDO");
    const std::string shown = command && *command ? visible(command) : "tramaparole";
    std::printf("Ultima partita: %s\nPer rigiocarla: %s --partita %s\n",
                tp::cp437_to_locale(tp::puzzle_line(s.puzzle)).c_str(), shown.c_str(),
                tp::code_text(s.puzzle).c_str());
    if (!s.days_line.empty()) std::printf("%s\n", tp::cp437_to_locale(s.days_line).c_str());
}

// Today in the local calendar, as days since 1 January 1970 (before it, for a clock
// set so).
int32_t local_today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return -1;
    return tp::day_number(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// What --partita, --oggi or --giorno asks of the next new game; the files are read (a
// code's word list) before the terminal is touched. 0 when set, else the exit status.
int ask_puzzle(tp::Stato& s, const std::optional<std::string>& code, bool today,
               const std::optional<std::string>& date) {
    std::string refused;
    if (today) refused = tp::ask_day(s, local_today());
    if (date) refused = tp::ask_date(s, *date, local_today());
    if (code) {
        tp::DiskFiles files;
        tp::HeadlessBackend none(files);
        tp::Console con(none, ".");
        try {
            refused = tp::ask_code(s, con, *code);
        } catch (const tp::ProgramExit& e) {
            return leave("tramaparole: ", e.message, e.status);
        }
    }
    if (refused.empty()) return 0;
    leave("tramaparole: ", refused, 2);
    std::fputs("Prova: tramaparole -h\n", stderr);
    return 2;
}

int play(bool mouse, std::unique_ptr<tp::Stato> s) {
    std::unique_ptr<tp::RealBackend> backend;
    try {
        backend = std::make_unique<tp::RealBackend>(mouse);
    } catch (const std::exception& e) {
        return leave("tramaparole: ", e.what(), 1);
    }
    // The last screen the game drew stays in the terminal after it is restored.
    const int status = tp::run_game(*backend, *s);
    print_last_puzzle(*s);
    return status;
}

enum class Action { play, help, version, scores, code, today, day };

// What an argument asks for; std::nullopt for one that is not an option of ours.
std::optional<Action> action_of(const std::string& a) {
    if (a == "-h" || a == "--help") return Action::help;
    if (a == "-V" || a == "--version") return Action::version;
    if (a == "-s" || a == "--scores") return Action::scores;
    if (a == "--no-mouse") return Action::play;  // play, without the mouse
    if (a == "--partita" || a.rfind("--partita=", 0) == 0) return Action::code;
    if (a == "--oggi") return Action::today;
    if (a == "--giorno" || a.rfind("--giorno=", 0) == 0) return Action::day;
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    // The player's locale says how characters reach the terminal and standard output, the
    // only part of it the game takes: numbers keep their decimal point whatever it says.
    std::setlocale(LC_CTYPE, "");
    // Every argument is checked before any is acted on; the first of -h, -V and -s
    // is the one done.
    bool mouse = true;
    Action action = Action::play;
    std::optional<std::string> code;
    std::optional<std::string> date;
    bool today = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        std::optional<Action> what = action_of(a);
        if (!what) {
            std::fprintf(stderr, "tramaparole: opzione sconosciuta: %s\n\n%s", visible(a).c_str(),
                         kUsage);
            return 2;
        }
        if (*what == Action::code || *what == Action::today || *what == Action::day) {
            const bool bare = a == "--partita" || a == "--giorno";
            if (bare && i + 1 == argc) {
                std::fprintf(stderr, "tramaparole: %s vuole %s\n\n%s", a.c_str(),
                             *what == Action::code ? "un codice" : "una data (AAAA-MM-GG)", kUsage);
                return 2;
            }
            if (code || today || date) {
                std::fprintf(stderr,
                             "tramaparole: una partita sola: --partita, --oggi o --giorno, una "
                             "volta\n\n%s",
                             kUsage);
                return 2;
            }
            const std::string value = bare ? std::string(argv[++i]) : a.substr(a.find('=') + 1);
            if (*what == Action::today) {
                today = true;
            } else if (*what == Action::day) {
                // Read at once, as a code is: a bad date is refused wherever it stands.
                date = value;
                auto scratch = std::make_unique<tp::Stato>();
                if (std::string why = tp::ask_date(*scratch, *date, local_today()); !why.empty()) {
                    leave("tramaparole: ", why, 2);
                    std::fputs("Prova: tramaparole -h\n", stderr);
                    return 2;
                }
            } else {
                code = value;
                std::string why;
                if (!tp::read_code(*code, &why)) {
                    leave("tramaparole: codice di partita non valido: ", why, 2);
                    std::fputs("Prova: tramaparole -h\n", stderr);
                    return 2;
                }
            }
            continue;
        }
        if (*what == Action::play) mouse = false;
        if (action == Action::play) action = *what;
    }
    switch (action) {
        case Action::help:
            std::fputs(kUsage, stdout);
            return close_stdout(0);
        case Action::version:
            std::fputs(version().c_str(), stdout);
            return close_stdout(0);
        case Action::scores:
            return print_scores();
        case Action::play:
        case Action::code:
        case Action::today:
        case Action::day:
            break;
    }
    auto s = std::make_unique<tp::Stato>();
    if (int status = ask_puzzle(*s, code, today, date); status != 0) return status;
    return play(mouse, std::move(s));
}
