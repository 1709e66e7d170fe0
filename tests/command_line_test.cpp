// The command line of the installed program: each option with its output and
// exit status, run as a player runs it, without a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "puzzle/codice.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// Runs the game in the world's folder; `out` is where standard output goes.
Outcome run_game(TestWorld& w, const std::string& args, const std::string& locale = "C.UTF-8",
                 const std::string& out = "out.txt") {
    std::string cmd = "cd '" + w.dir() + "' && LC_ALL=" + locale +
                      " '" TP_BINARY_DIR "/tramaparole' " + args + " >" + out +
                      " 2>err.txt </dev/null";
    int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, w.file("out.txt"), w.file("err.txt")};
}

// A world with the delivered records, the first place of the words' table taken by `name`.
void put_records(TestWorld& w, const std::string& name = "Anna") {
    w.put_data_file("tempo.max");
    w.put_data_file("tempo2.max");
    std::string rec = w.file("tempo.max");
    w.put_file("tempo.max", "\"" + name + "\",\"0345\"\r\n" + rec.substr(rec.find('\n') + 1));
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST(CommandLine, OptionsAndExitStatuses) {
    // What -V says for this build: a build line only where the tree had its own git.
    const std::string version =
        std::string("tramaparole 4.1\n") +
        (*TP_BUILD_VERSION ? std::string("build ") + TP_BUILD_VERSION + "\n" : "");
    struct Case {
        std::string args;
        int status;
        std::string out_starts;  // "" : nothing on standard output
        std::string err_has;     // "" : nothing on standard error
    } cases[] = {
        {"-h", 0, "Uso: tramaparole [OPZIONE]\n", ""},
        {"--help", 0, "Uso: tramaparole [OPZIONE]\n", ""},
        {"-V", 0, version, ""},
        {"--version", 0, version, ""},
        {"-s", 0, "Primi dieci posti - Tramaparole di Parole -\n 1\xc2\xb0 Anna....", ""},
        {"--scores", 0, "Primi dieci posti - Tramaparole di Parole -\n", ""},
        {"--no-mouse -h", 0, "Uso: tramaparole", ""},
        {"--bogus", 2, "", "opzione sconosciuta: --bogus\n\nUso: tramaparole [OPZIONE]"},
        {"-x", 2, "", "Uso: tramaparole"},
        {"parole.dt", 2, "", "Uso: tramaparole"},
        // Every argument is checked before one is acted on.
        {"-V --bogus", 2, "", "opzione sconosciuta: --bogus\n"},
        {"-h -x", 2, "", "opzione sconosciuta: -x\n"},
        {"-s ''", 2, "", "opzione sconosciuta: \n"},
        {"--no-mouse -s --bogus", 2, "", "opzione sconosciuta: --bogus\n"},
        {"'-\x1b[2J\x7f'", 2, "", "opzione sconosciuta: -?[2J?\n"},
        // The first of -h, -V and -s is done.
        {"-V -h", 0, version, ""},
        {"-s -V", 0, "Primi dieci posti - Tramaparole di Parole -\n", ""},
        // No terminal: the game itself cannot start.
        {"--no-mouse", 1, "", "va avviato in un terminale"},
        {"", 1, "", "va avviato in un terminale"},
    };
    for (const Case& c : cases) {
        TestWorld w(on_disk);
        put_records(w);
        Outcome r = run_game(w, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        if (c.out_starts.empty()) {
            EXPECT_EQ(r.out, "") << c.args;
        } else {
            EXPECT_EQ(r.out.substr(0, c.out_starts.size()), c.out_starts) << c.args << "\n"
                                                                          << r.out;
        }
        if (c.err_has.empty()) {
            EXPECT_EQ(r.err, "") << c.args;
        } else {
            EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.args << "\n" << r.err;
        }
    }
}

// A code is read, and its word list checked against the folder's, before the terminal
// is touched: a refused one stops with status 2 and says why in Italian.
TEST(CommandLine, PuzzleCodes) {
    TestWorld w(on_disk);
    put_records(w);
    w.put_data_file("parole.dt");
    PuzzleId p;
    p.TIPO2 = 1;
    p.seed = 4321;
    p.list = word_file_check(w.con, 1);
    const std::string code = code_text(p);
    std::string typo = code;
    typo[0] = typo[0] == 'A' ? 'B' : 'A';
    PuzzleId other = p;
    other.list = (p.list + 1) % kListChecks;
    struct Case {
        std::string args;
        int status;
        std::string err_has;
    } cases[] = {
        {"--partita " + code, 1, "va avviato in un terminale"},
        {"--partita=" + code, 1, "va avviato in un terminale"},
        {"--no-mouse --oggi", 1, "va avviato in un terminale"},
        {"--partita " + typo, 2, "codice di partita non valido: il codice non torna"},
        {"--partita OOOO-1111", 2, "il carattere \"O\" non \xc3\xa8 in un codice"},
        {"--partita=", 2, "un codice ha 12 caratteri"},
        {"--partita " + code.substr(0, 6) + "\xe2\x80\x93" + code.substr(7), 1,
         "va avviato in un terminale"},
        {"--giorno 2001-01-01", 1, "va avviato in un terminale"},
        {"--giorno=2001-01-01", 1, "va avviato in un terminale"},
        {"--giorno", 2, "--giorno vuole una data"},
        {"--giorno=2999-01-01", 2, "il giorno 1\xc2\xb0 gennaio 2999 non \xc3\xa8 ancora arrivato"},
        {"--giorno 1999-12-31", 2, "dal 1\xc2\xb0 gennaio 2000 a oggi"},
        {"--giorno 2027-13-01", 2, "non \xc3\xa8 una data: si scrive AAAA-MM-GG"},
        {"--giorno 2001-01-01 --oggi", 2, "una partita sola"},
        {"-h --giorno 2001-02-29", 2, "non \xc3\xa8 una data"},
        {"--partita", 2, "--partita vuole un codice"},
        {"--oggi --partita " + code, 2, "una partita sola"},
        {"--partita " + code_text(other), 2, "un'altra lista di parole, non con il file parole.dt"},
        {"-h --partita ZZZZ", 2, "codice di partita non valido"},
    };
    for (const Case& c : cases) {
        Outcome r = run_game(w, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_NE(r.err.find(c.err_has), std::string::npos) << c.args << "\n" << r.err;
    }
    // A list changed by one word is told.
    std::string list = w.file("parole.dt");
    list.replace(list.find('"') + 1, 1, "Z");
    w.put_file("parole.dt", list);
    Outcome r = run_game(w, "--partita " + code);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("un'altra lista"), std::string::npos) << r.err;
}

TEST(CommandLine, ScoresPrintBothTablesOrNameTheMissingFile) {
    TestWorld w(on_disk);
    w.put_data_file("tempo.max");
    w.put_data_file("tempo2.max");
    Outcome r = run_game(w, "--scores");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("- Tramaparole di Numeri -\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n 10\xc2\xb0 "), std::string::npos) << r.out;
    std::remove((w.dir() + "/tempo2.max").c_str());
    r = run_game(w, "-s");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tramaparole: File not found: tempo2.max\n");
}

// A hand-edited name goes out as the screen shows it: a glyph for each control byte,
// in the locale's characters or their nearest ASCII, never a byte the terminal would
// take as a command. Both tables come out whole whatever the name holds.
TEST(CommandLine, ScoresShowNamesAsTheScreenDoes) {
    struct Case {
        std::string name, locale;
        std::string shown;  // the name in the first place
    } cases[] = {
        {"Anna", "C.UTF-8", "Anna"},
        {"Anna", "C", "Anna"},
        {"Anna", "xx_YY.UTF-8", "Anna"},  // a locale that is not there
        // Escape sequences that would clear the screen and set the window title.
        {"A\x1b[2J\x1b]0;T\x07Z", "C.UTF-8", "A\u2190[2J\u2190]0;T\u2022Z"},
        {"A\x1b[2J\x1b]0;T\x07Z", "C", "A<[2J<]0;T.Z"},
        // Code page 437's C1 bytes are letters and signs; DEL is a house.
        {"\x9b"
         "2J\x7f\x90",
         "C.UTF-8",
         "\u00a2"
         "2J\u2302\u00c9"},
        {"\x9b"
         "2J\x7f\x90",
         "C", "c2J?E"},
        // A NUL shows as a blank, as on the screen, and ends nothing.
        {std::string("A\0B", 3), "C.UTF-8", "A B"},
    };
    for (const Case& c : cases) {
        TestWorld w(on_disk);
        put_records(w, c.name);
        Outcome r = run_game(w, "-s", c.locale);
        EXPECT_EQ(r.status, 0) << c.locale;
        EXPECT_EQ(r.err, "") << c.locale;
        // Without UTF-8 the degree sign is the screen's ASCII for it.
        std::string first = (c.locale == "C.UTF-8" ? " 1\u00b0 " : " 1o ") + c.shown +
                            std::string(31 - c.name.size(), '.') + "03,45 Minuti\n";
        EXPECT_EQ(r.out.substr(r.out.find('\n') + 1, first.size()), first) << c.locale;
        EXPECT_EQ(count(r.out, "\n"), 23U) << c.locale << "\n" << r.out;
        EXPECT_EQ(count(r.out, " Minuti\n"), 20U) << c.locale << "\n" << r.out;
        EXPECT_NE(r.out.find("- Tramaparole di Numeri -\n"), std::string::npos) << r.out;
        for (char ch : r.out) {
            auto u = static_cast<unsigned char>(ch);
            EXPECT_TRUE(ch == '\n' || (u >= 0x20 && u != 0x7F)) << c.locale << ": byte " << +u;
            if (c.locale != "C.UTF-8") {
                EXPECT_LT(u, 0x80) << c.locale << ": byte " << +u;
            }
        }
    }
}

// What cannot be written is an error, as coreutils have it.
TEST(CommandLine, AnOutputThatCannotBeWrittenIsAnError) {
    for (const char* args : {"-s", "-h", "-V", "--scores --no-mouse"}) {
        TestWorld w(on_disk);
        put_records(w);
        Outcome r = run_game(w, args, "C.UTF-8", "/dev/full");
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err, "tramaparole: errore di scrittura: No space left on device\n") << args;
    }
}

// Built from a source tarball, or from one unpacked inside some other checkout, the
// version names no commit.
TEST(CommandLine, ATreeWithoutItsOwnGitNamesNoBuild) {
    TestWorld w(on_disk);
    std::string outer = w.dir() + "/outer", src = outer + "/tramaparole-4.1";
    // The outer checkout only where git is there; without it the tree has none either way.
    std::string cmd = "mkdir -p '" + src +
                      "' && cd '" TP_SOURCE_DIR
                      "' && tar --exclude=./build --exclude=./.git --exclude=./fuzz -cf - . |"
                      " tar -xf - -C '" +
                      src + "' && cd '" + outer +
                      "' && { git init -q && git -c user.name=t -c user.email=t@t commit -q"
                      " --allow-empty -m outer; } >/dev/null 2>&1; cmake -S '" +
                      src + "' -B '" + outer + "/b' -DBUILD_TESTING=OFF >cmake.log 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << w.file("outer/cmake.log");
    std::string flags = w.file("outer/b/CMakeFiles/tramaparole.dir/flags.make");
    EXPECT_NE(flags.find("TP_BUILD_VERSION=\\\"\\\""), std::string::npos) << flags;
}

}  // namespace
}  // namespace tp
