// Installing into a temporary prefix: the launcher prepares the player's game folder
// from the delivered files, never overwriting them, and starts the game in it.
#include <gtest/gtest.h>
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

struct TempDir {
    TempDir() {
        std::string t = (fs::temp_directory_path() / "tp-install-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

int sh(const std::string& cmd) { return std::system(cmd.c_str()); }

TEST(Install, LauncherPreparesTheGameFolderAndStartsTheGameThere) {
    TempDir root;
    fs::path prefix = root.path / "prefix";
    ASSERT_EQ(
        sh("cmake --install '" TP_BINARY_DIR "' --prefix '" + prefix.string() + "' >/dev/null"), 0);
    fs::path launcher = prefix / "bin/tramaparole";
    fs::path game = prefix / "libexec/tramaparole/tramaparole";
    ASSERT_TRUE(fs::exists(launcher));
    ASSERT_TRUE(fs::exists(game));
    EXPECT_TRUE(fs::exists(prefix / "share/man/man6/tramaparole.6"));
    for (const auto& f : fs::directory_iterator(TP_SOURCE_DIR "/data")) {
        EXPECT_EQ(slurp(prefix / "share/tramaparole" / f.path().filename()), slurp(f.path()))
            << f.path().filename();
    }

    // Stand in for the game: note where it was started.
    spit(game, "#!/bin/sh\npwd > \"$TP_PROBE\"\n");
    fs::path home = root.path / "home";
    fs::path folder = home / ".local/share/tramaparole";
    fs::create_directories(folder);
    spit(folder / "ricer.tip", "\" 5\"\r\n");  // the player's own
    fs::path probe = root.path / "probe";
    std::string env = "cd / && HOME='" + home.string() + "' TP_PROBE='" + probe.string() + "' ";
    ASSERT_EQ(sh(env + "XDG_DATA_HOME= '" + launcher.string() + "'"), 0);
    EXPECT_EQ(slurp(probe), folder.string() + "\n");
    EXPECT_EQ(slurp(folder / "ricer.tip"), "\" 5\"\r\n");
    EXPECT_EQ(slurp(folder / "contr.dt"), slurp(TP_SOURCE_DIR "/data/contr.dt"));

    fs::path xdg = root.path / "xdg";
    ASSERT_EQ(sh(env + "XDG_DATA_HOME='" + xdg.string() + "' '" + launcher.string() + "'"), 0);
    EXPECT_EQ(slurp(probe), (xdg / "tramaparole").string() + "\n");
    EXPECT_TRUE(fs::exists(xdg / "tramaparole/colori.col"));
}

}  // namespace
