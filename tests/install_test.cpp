// Installing into a temporary prefix: the launcher prepares the player's game folder
// from the delivered files and starts the game in it with its own arguments.
#include <gtest/gtest.h>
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

    // Runs the launcher from / with HOME, XDG_DATA_HOME and arguments as given ("-" unsets).
    int launch(const std::string& home_var, const std::string& xdg, const std::string& args = "") {
        std::string env =
            "cd / && env -u HOME -u XDG_DATA_HOME TP_PROBE='" + (root / "probe").string() + "'";
        if (home_var != "-") env += " HOME='" + home_var + "'";
        if (xdg != "-") env += " XDG_DATA_HOME='" + xdg + "'";
        fs::remove(root / "probe");
        int st = sh(env + " '" + launcher.string() + "' " + args + " 2>'" +
                    (root / "stderr").string() + "'");
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::string probe() { return slurp(root / "probe"); }

    fs::path root, prefix, launcher, game, installed, home, folder;
};

TEST_F(Install, PutsEveryFileInItsPlace) {
    EXPECT_TRUE(fs::exists(prefix / "share/man/man6/tramaparole.6.gz"));
    EXPECT_TRUE(fs::exists(prefix / "share/applications/tramaparole.desktop"));
    for (const char* icon : {"48x48/apps/tramaparole.png", "scalable/apps/tramaparole.svg"}) {
        EXPECT_TRUE(fs::exists(prefix / "share/icons/hicolor" / icon)) << icon;
    }
    for (const char* doc : {"changelog.gz", "NEWS.gz"}) {
        EXPECT_TRUE(fs::exists(prefix / "share/doc/tramaparole" / doc)) << doc;
    }
    EXPECT_EQ(slurp(prefix / "share/doc/tramaparole/copyright"), slurp(TP_SOURCE_DIR "/LICENSE"));
    for (const auto& f : fs::directory_iterator(kData)) {
        EXPECT_EQ(slurp(installed / f.path().filename()), slurp(f.path())) << f.path().filename();
    }
}

TEST_F(Install, LauncherStartsTheGameInThePlayersFolderWithItsArguments) {
    fs::create_directories(folder);
    spit(folder / "ricer.tip", "\" 5\"\r\n");  // the player's own
    ASSERT_EQ(launch(home.string(), "", "-x 'two words'"), 0);
    EXPECT_EQ(probe(), folder.string() + "\n<-x>\n<two words>\n");
    EXPECT_EQ(slurp(folder / "ricer.tip"), "\" 5\"\r\n");
    EXPECT_EQ(slurp(folder / "contr.dt"), slurp(kData / "contr.dt"));

    fs::path xdg = root / "xdg";
    ASSERT_EQ(launch(home.string(), xdg.string()), 0);
    EXPECT_EQ(probe(), (xdg / "tramaparole").string() + "\n");
    EXPECT_TRUE(fs::exists(xdg / "tramaparole/colori.col"));
}

TEST_F(Install, ARelativeXdgDataHomeIsIgnored) {
    ASSERT_EQ(launch(home.string(), "rel/data"), 0);
    EXPECT_EQ(probe(), folder.string() + "\n");
    EXPECT_FALSE(fs::exists("/rel"));
}

TEST_F(Install, WithoutHomeTheLauncherSaysSoUnlessXdgDataHomeIsAbsolute) {
    EXPECT_EQ(launch("-", "-"), 1);
    EXPECT_NE(slurp(root / "stderr").find("HOME is not set"), std::string::npos)
        << slurp(root / "stderr");
    EXPECT_FALSE(fs::exists(root / "probe"));
    EXPECT_FALSE(fs::exists("/.local/share/tramaparole"));
    EXPECT_EQ(launch("", "relative"), 1);
    EXPECT_FALSE(fs::exists(root / "probe"));

    fs::path xdg = root / "xdg";
    ASSERT_EQ(launch("-", xdg.string()), 0);
    EXPECT_EQ(probe(), (xdg / "tramaparole").string() + "\n");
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

}  // namespace
