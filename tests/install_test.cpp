// Installing into a temporary prefix: the launcher prepares the player's game folder
// from the delivered files and starts the game in it with its own arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void spit(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The permission bits of a file (through links), or all ones when it is not there.
unsigned mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777U : ~0U;
}

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

const fs::path kData = TP_SOURCE_DIR "/data";

// One install with the game replaced by a probe that notes its folder and arguments.
class Install : public ::testing::Test {
protected:
    void SetUp() override {
        std::string t = (fs::temp_directory_path() / "tp-install-XXXXXX").string();
        root = ::mkdtemp(t.data());
        prefix = root / "prefix";
        ASSERT_EQ(
            sh("cmake --install '" TP_BINARY_DIR "' --prefix '" + prefix.string() + "' >/dev/null"),
            0);
        launcher = prefix / "games/tramaparole";
        game = prefix / "libexec/tramaparole/tramaparole";
        installed = prefix / "share/games/tramaparole";
        ASSERT_TRUE(fs::exists(launcher));
        ASSERT_TRUE(fs::exists(game));
        spit(game,
             "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"<$a>\"; done; } > \"$TP_PROBE\"\n");
        home = root / "home";
        folder = home / ".local/share/tramaparole";
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs the launcher from an empty folder of its own with HOME, XDG_DATA_HOME and
    // arguments as given ("-" unsets). Whatever it waits on is ended after a minute.
    int launch(const std::string& home_var, const std::string& xdg, const std::string& args = "") {
        fs::create_directories(cwd());
        std::string env = "cd '" + cwd().string() + "' && env -u HOME -u XDG_DATA_HOME TP_PROBE='" +
                          (root / "probe").string() + "'";
        if (home_var != "-") env += " HOME='" + home_var + "'";
        if (xdg != "-") env += " XDG_DATA_HOME='" + xdg + "'";
        fs::remove(root / "probe");
        int st = sh(env + " timeout 60 '" + launcher.string() + "' " + args + " 2>'" +
                    (root / "stderr").string() + "' </dev/null");
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    fs::path cwd() const { return root / "cwd"; }
    std::string probe() { return slurp(root / "probe"); }

    fs::path root, prefix, launcher, game, installed, home, folder;
};

TEST_F(Install, PutsEveryFileInItsPlace) {
    EXPECT_TRUE(fs::exists(prefix / "share/man/man6/tramaparole.6.gz"));
    EXPECT_TRUE(fs::exists(prefix / "share/applications/tramaparole.desktop"));
    for (const char* icon : {"48x48/apps/tramaparole.png", "scalable/apps/tramaparole.svg"}) {
        EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor" / icon)) << icon;
    }
    EXPECT_EQ(slurp(prefix / "share/metainfo/invalid.tramaparole.tramaparole.metainfo.xml"),
              slurp(TP_SOURCE_DIR "/docs/invalid.tramaparole.tramaparole.metainfo.xml"));
    // The package's own documents, unless a packager brings theirs (TP_PACKAGE_DOCS off).
    const fs::path doc = prefix / "share/doc/tramaparole";
    for (const char* name : {"changelog.gz", "NEWS.gz", "copyright"}) {
        EXPECT_EQ(fs::exists(doc / name), TP_PACKAGE_DOCS) << name;
    }
    EXPECT_EQ(fs::exists(prefix / "share/lintian/overrides/tramaparole"), TP_PACKAGE_DOCS);
    if (TP_PACKAGE_DOCS) {
        EXPECT_EQ(slurp(doc / "copyright"), slurp(TP_SOURCE_DIR "/LICENSE"));
    }
    for (const auto& f : fs::directory_iterator(kData)) {
        EXPECT_EQ(slurp(installed / f.path().filename()), slurp(f.path())) << f.path().filename();
    }
}

TEST_F(Install, LauncherStartsTheGameInThePlayersFolderWithItsArguments) {
    fs::create_directories(folder);
    spit(folder / "ricer.tip", "\" 5\"\r\n");  // the player's own
    ASSERT_EQ(launch(home.string(), "", "--no-mouse --scores"), 0);
    EXPECT_EQ(probe(), folder.string() + "\n<--no-mouse>\n<--scores>\n");
    EXPECT_EQ(slurp(folder / "ricer.tip"), "\" 5\"\r\n");
    EXPECT_EQ(slurp(folder / "contr.dt"), slurp(kData / "contr.dt"));

    fs::path xdg = root / "xdg";
    ASSERT_EQ(launch(home.string(), xdg.string()), 0);
    EXPECT_EQ(probe(), (xdg / "tramaparole").string() + "\n");
    EXPECT_TRUE(fs::exists(xdg / "tramaparole/colori.col"));
}

// -h, -V and an unknown option have the game answer and leave: the launcher makes no
// folder for them, passes the game's status on, and its help names the player's folder
// where the game's says the current one.
TEST_F(Install, AnswersOnlyMakeNoFolderAndTheHelpNamesThePlayersOne) {
    spit(game,
         "#!/bin/sh\npwd > \"$TP_PROBE\"\necho \"$*\"\n"
         "echo 'i file del gioco stanno nella cartella corrente.'\n"
         "echo 'to stderr' >&2\ncase $1 in -x) exit 2 ;; esac\n");
    const std::string odd = (root / "a&b|c").string();  // what sed must take as it is
    struct Case {
        std::string home, xdg, args;
        int status;
        std::string folder;  // the one the help names; "": none to name
    } cases[] = {
        {home.string(), "-", "-h", 0, folder.string()},
        {home.string(), "-", "--no-mouse --help", 0, folder.string()},
        {home.string(), odd, "-V", 0, odd + "/tramaparole"},
        {home.string(), "-", "-x", 2, folder.string()},
        {"-", "-", "--help", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string what = c.args + " HOME=" + c.home + " XDG_DATA_HOME=" + c.xdg;
        fs::remove(root / "stdout");
        EXPECT_EQ(launch(c.home, c.xdg, c.args + " >'" + (root / "stdout").string() + "'"),
                  c.status)
            << what;
        EXPECT_EQ(probe(), cwd().string() + "\n") << what;
        const std::string where =
            c.folder.empty() ? "nella cartella corrente." : "nella cartella\n" + c.folder + ".";
        EXPECT_EQ(slurp(root / "stdout"), c.args + "\ni file del gioco stanno " + where + "\n")
            << what;
        EXPECT_EQ(slurp(root / "stderr"), "to stderr\n") << what;
        EXPECT_FALSE(fs::exists(home)) << what;
        EXPECT_FALSE(fs::exists(odd)) << what;
        EXPECT_TRUE(fs::is_empty(cwd())) << what;
    }
}

// The folder is XDG_DATA_HOME's where that is absolute, else HOME's where that is;
// otherwise there is none, the launcher says so and the game does not start. A
// relative path never makes a folder where the launcher was started.
TEST_F(Install, TheGameFolderComesOnlyFromAbsolutePaths) {
    const std::string xdg = (root / "xdg").string();
    struct Case {
        std::string home, xdg;
        std::string folder;  // "": none, the launcher stops
    } cases[] = {
        {home.string(), "-", folder.string()},
        {home.string(), "", folder.string()},
        {home.string(), "rel/data", folder.string()},
        {home.string(), xdg, xdg + "/tramaparole"},
        {"-", xdg, xdg + "/tramaparole"},
        {"rel/home", xdg, xdg + "/tramaparole"},
        {"-", "-", ""},
        {"", "relative", ""},
        {"rel/home", "-", ""},
        {"rel/home", "", ""},
        {".", "rel/data", ""},
    };
    for (const Case& c : cases) {
        std::string what = "HOME=" + c.home + " XDG_DATA_HOME=" + c.xdg;
        int status = launch(c.home, c.xdg);
        if (c.folder.empty()) {
            EXPECT_EQ(status, 1) << what;
            EXPECT_FALSE(fs::exists(root / "probe")) << what;
            EXPECT_EQ(slurp(root / "stderr"),
                      "tramaparole: nessuna cartella per le partite: HOME manca o non indica un"
                      " percorso assoluto; impostare HOME, o XDG_DATA_HOME, a un percorso"
                      " assoluto\n")
                << what;
        } else {
            EXPECT_EQ(status, 0) << what << ": " << slurp(root / "stderr");
            EXPECT_EQ(probe(), c.folder + "\n") << what;
            EXPECT_TRUE(fs::exists(c.folder + "/colori.col")) << what;
        }
        EXPECT_TRUE(fs::is_empty(cwd())) << what;
        fs::remove_all(root / "xdg");
        fs::remove_all(home);
    }
}

// A later release: new word lists and settings are installed over the old ones. Lists
// the player still has as delivered are renewed; everything the player changed, and
// every file that is not a word list, stays as it is.
TEST_F(Install, AnUpgradeRenewsOnlyTheWordListsStillAsDelivered) {
    ASSERT_EQ(launch(home.string(), ""), 0);  // the first run, with this release's files
    const std::string edited = slurp(kData / "parole2.dt") + "\"ZZZZ\"\r\n";
    spit(folder / "parole2.dt", edited);
    spit(folder / "tempo.max", "the player's records\r\n");
    for (const char* name :
         {"parole.dt", "parole2.dt", "parole3.dt", "colori.col", "tempo.max", "contr.dt"}) {
        spit(installed / name, std::string("next release: ") + name + "\r\n");
    }
    fs::remove(folder / "parole4.dt");

    ASSERT_EQ(launch(home.string(), ""), 0);
    EXPECT_EQ(slurp(folder / "parole.dt"), "next release: parole.dt\r\n");
    EXPECT_EQ(slurp(folder / "parole3.dt"), "next release: parole3.dt\r\n");
    EXPECT_EQ(slurp(folder / "parole2.dt"), edited);
    EXPECT_EQ(slurp(folder / "parole4.dt"), slurp(installed / "parole4.dt"));
    EXPECT_EQ(slurp(folder / "parole5.dt"), slurp(kData / "parole5.dt"));
    EXPECT_EQ(slurp(folder / "colori.col"), slurp(kData / "colori.col"));
    EXPECT_EQ(slurp(folder / "contr.dt"), slurp(kData / "contr.dt"));
    EXPECT_EQ(slurp(folder / "tempo.max"), "the player's records\r\n");
    for (const auto& f : fs::directory_iterator(folder)) {
        EXPECT_NE(f.path().filename().string()[0], '.') << "left behind: " << f.path();
    }
}

// What is not a plain file in the folder is the game's to refuse, with its message:
// the launcher waits on none of it and replaces none of it.
TEST_F(Install, WhatIsNotAPlainFileIsLeftToTheGame) {
    ASSERT_EQ(launch(home.string(), ""), 0);
    for (const char* name : {"parole.dt", "parole2.dt", "parole3.dt", "colori.col"}) {
        spit(installed / name, std::string("next release: ") + name + "\r\n");
        fs::remove(folder / name);
    }
    ASSERT_EQ(::mkfifo((folder / "parole.dt").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", folder / "parole2.dt");
    fs::create_symlink("gone/parole3.dt", folder / "parole3.dt");
    fs::create_symlink("nowhere", folder / "colori.col");

    ASSERT_EQ(launch(home.string(), ""), 0) << slurp(root / "stderr");
    EXPECT_EQ(probe(), folder.string() + "\n");
    EXPECT_EQ(slurp(root / "stderr"), "");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(folder / "parole.dt")));
    EXPECT_EQ(fs::read_symlink(folder / "parole2.dt"), "/dev/zero");
    EXPECT_EQ(fs::read_symlink(folder / "parole3.dt"), "gone/parole3.dt");
    EXPECT_EQ(fs::read_symlink(folder / "colori.col"), "nowhere");
}

// A list still as delivered is renewed where it is: through the player's link to it,
// with the mode (and, for root, the owner) it had.
TEST_F(Install, ARenewedListKeepsItsLinkItsModeAndItsOwner) {
    ASSERT_EQ(launch(home.string(), ""), 0);
    fs::path lists = root / "lists";
    fs::create_directories(lists);
    fs::rename(folder / "parole.dt", lists / "parole.dt");
    fs::create_symlink("../../../../lists/parole.dt", folder / "parole.dt");
    ASSERT_EQ(::chmod((lists / "parole.dt").c_str(), 0640), 0);
    ASSERT_EQ(::chmod((folder / "parole3.dt").c_str(), 0600), 0);
    const bool root_user = ::geteuid() == 0;
    if (root_user) {
        ASSERT_EQ(::chown((lists / "parole.dt").c_str(), 12345, 23456), 0);
    }
    for (const char* name : {"parole.dt", "parole3.dt"}) {
        spit(installed / name, std::string("next release: ") + name + "\r\n");
    }

    ASSERT_EQ(launch(home.string(), ""), 0);
    EXPECT_EQ(slurp(root / "stderr"), "");
    EXPECT_EQ(fs::read_symlink(folder / "parole.dt"), "../../../../lists/parole.dt");
    EXPECT_EQ(slurp(lists / "parole.dt"), "next release: parole.dt\r\n");
    EXPECT_EQ(mode(lists / "parole.dt"), 0640U);
    EXPECT_EQ(slurp(folder / "parole3.dt"), "next release: parole3.dt\r\n");
    EXPECT_EQ(mode(folder / "parole3.dt"), 0600U);
    if (root_user) {
        struct stat st {};
        ASSERT_EQ(::stat((lists / "parole.dt").c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 12345U);
        EXPECT_EQ(st.st_gid, 23456U);
    }
    for (const fs::path& d : {folder, lists}) {
        for (const auto& f : fs::directory_iterator(d)) {
            EXPECT_NE(f.path().filename().string()[0], '.') << "left behind: " << f.path();
        }
    }
}

}  // namespace
