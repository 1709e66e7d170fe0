// The command line of the installed program: each option with its output and
// exit status, run as a player runs it, without a terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "test_world/test_world.h"

namespace tp {
namespace {

struct Outcome {
    int status;
    std::string out, err;
};

Outcome run_game(TestWorld& w, const std::string& args, const std::string& locale = "C.UTF-8") {
    std::string cmd = "cd '" + w.dir() + "' && LC_ALL=" + locale +
                      " '" TP_BINARY_DIR "/tramaparole' " + args + " >out.txt 2>err.txt </dev/null";
    int st = std::system(cmd.c_str());
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, w.file("out.txt"), w.file("err.txt")};
}

TEST(CommandLine, OptionsAndExitStatuses) {
    struct Case {
        std::string args;
        int status;
        std::string out_starts;  // "" : nothing on standard output
        std::string err_has;     // "" : nothing on standard error
    } cases[] = {
        {"-h", 0, "Uso: tramaparole [OPZIONE]\n", ""},
        {"--help", 0, "Uso: tramaparole [OPZIONE]\n", ""},
        {"-V", 0, "tramaparole 4.1\nbuild ", ""},
        {"--version", 0, "tramaparole 4.1\nbuild ", ""},
        {"-s", 0, "Primi dieci posti - Tramaparole di Parole -\n 1\xc2\xb0 Anna....", ""},
        {"--scores", 0, "Primi dieci posti - Tramaparole di Parole -\n", ""},
        {"--no-mouse -h", 0, "Uso: tramaparole", ""},
        {"--bogus", 2, "", "opzione sconosciuta: --bogus\n\nUso: tramaparole [OPZIONE]"},
        {"-x", 2, "", "Uso: tramaparole"},
        {"parole.dt", 2, "", "Uso: tramaparole"},
        // No terminal: the game itself cannot start.
        {"--no-mouse", 1, "", "va avviato in un terminale"},
        {"", 1, "", "va avviato in un terminale"},
    };
    for (const Case& c : cases) {
        TestWorld w(on_disk);
        w.put_data_file("tempo.max");
        w.put_data_file("tempo2.max");
        std::string rec = w.file("tempo.max");
        w.put_file("tempo.max", "\"Anna\",\"0345\"\r\n" + rec.substr(rec.find('\n') + 1));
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

TEST(CommandLine, ScoresPrintBothTablesOrNameTheMissingFile) {
    TestWorld w(on_disk);
    w.put_data_file("tempo.max");
    w.put_data_file("tempo2.max");
    Outcome r = run_game(w, "--scores");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("- Tramaparole di Numeri -\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n 10\xc2\xb0 "), std::string::npos) << r.out;
    // Where the player's character set is not UTF-8, the degree sign is ISO 8859-1's.
    r = run_game(w, "-s", "C");
    EXPECT_NE(r.out.find("\n 10\xb0 "), std::string::npos) << r.out;
    std::remove((w.dir() + "/tempo2.max").c_str());
    r = run_game(w, "-s");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tramaparole: File not found: tempo2.max\n");
}

}  // namespace
}  // namespace tp
