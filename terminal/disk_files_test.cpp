#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/exit.h"
#include "screens/selez.h"
#include "state/stato.h"
#include "terminal/real_backend.h"
#include "test_world/test_world.h"

namespace tp {
namespace {

const char* const kLockFile = ".tramaparole-lock";

DiskFiles& disk(FakeBackend& b) { return dynamic_cast<DiskFiles&>(b.files()); }

// A game of this host that has ended, as a lock file or a twin names it.
std::string gone_maker(const std::string& mine) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child) + mine.substr(mine.find('@'));
}

std::string table(const std::vector<std::pair<std::string, std::string>>& first) {
    std::string out;
    for (const auto& [name, time] : first) out += "\"" + name + "\",\"" + time + "\"\r\n";
    for (size_t i = first.size(); i < 10; ++i) out += "\"--------------\",\"9999\"\r\n";
    return out;
}

// Where the folder takes no flock, a lock file made in it stands in: it names its
// holder, keeps a second game off while that one runs (also one of another host, who
// cannot be asked), is taken over from a game that is gone, and goes with the unlock.
TEST(DiskFiles, WithoutFlockALockFileKeepsTheGamesApart) {
    TestWorld w(on_disk);
    FakeBackend a, b;
    a.use_disk();
    b.use_disk();
    disk(a).refuse_flock(ENOLCK);
    disk(b).refuse_flock(ENOLCK);
    const std::string table_path = w.dir() + "/tempo.max";
    int ha = -1, hb = -1;
    ASSERT_EQ(a.files().lock(table_path, ha), 0);
    EXPECT_EQ(w.file(kLockFile), a.files().maker() + "\n");
    EXPECT_EQ(b.files().lock(table_path, hb), EWOULDBLOCK);
    a.files().unlock(ha);
    EXPECT_FALSE(w.has_file(kLockFile));

    struct Case {
        std::string holder;
        int want;
    } cases[] = {
        {gone_maker(a.files().maker()) + "\n", 0},
        {"42@another.host\n", EWOULDBLOCK},
        {"", EWOULDBLOCK},  // just made, its holder not yet written in
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        w.put_file(kLockFile, c.holder);
        EXPECT_EQ(b.files().lock(table_path, hb), c.want);
        if (c.want == 0) {
            EXPECT_EQ(w.file(kLockFile), b.files().maker() + "\n");
            b.files().unlock(hb);
            EXPECT_FALSE(w.has_file(kLockFile));
        } else {
            EXPECT_EQ(w.file(kLockFile), c.holder);
        }
        ::unlink((w.dir() + "/" + kLockFile).c_str());
    }
    // A lock file that stayed empty long after it was made was left by a game that died.
    w.put_file(kLockFile, "");
    const struct timespec old[2] = {{1, 0}, {1, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (w.dir() + "/" + kLockFile).c_str(), old, 0), 0);
    EXPECT_EQ(b.files().lock(table_path, hb), 0);
    b.files().unlock(hb);
    EXPECT_FALSE(w.has_file(kLockFile));
}

// Two names entered at once where flock fails: game B's name entry waits on the lock
// file while game A writes its record, then inserts its own into the table A stored.
// Both records are kept, and no lock file is left.
TEST(DiskFiles, WithoutFlockTwoGamesKeepBothRecords) {
    TestWorld b(on_disk);
    b.backend.use_disk();
    disk(b.backend).refuse_flock(ENOLCK);
    b.put_file("tempo.max", table({}));
    FakeBackend a;
    a.use_disk();
    disk(a).refuse_flock(ENOLCK);
    Console ca(a, b.folder());
    ca.lock_file("tempo.max");
    bool a_wrote = false;
    b.backend.on_present = [&](const Screen&, Micros at) {
        if (a_wrote || at < 1_s) return;  // from the notice on
        a_wrote = true;
        ca.open_output("tempo.max");
        ca.write_record({"Alda", "0300"});
        for (int i = 0; i < 9; ++i) ca.write_record({"--------------", "9999"});
        ca.close_file();
        ca.unlock_file();
    };
    b.type("Bea").keys("\r").keys("x", 3_s);
    Stato s;
    s.TIPO2 = 1;
    s.NOMSELEZ = "tempo.max";
    SELEZ(s, b.con, 200, 0);
    EXPECT_TRUE(a_wrote);
    EXPECT_EQ(b.file("tempo.max"), table({{"Bea", "0200"}, {"Alda", "0300"}}));
    EXPECT_FALSE(b.has_file(kLockFile));
}

// Two users of one group share a folder (setgid, group-writable): each saves, resumes
// the other's game and enters a record. Every rewrite keeps the group and the mode; the
// new copy is its writer's, who could not give it to the other.
TEST(DiskFiles, TwoUsersOfOneGroupShareAFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
    const gid_t group = 60000;
    TestWorld w(on_disk);
    const std::string shared = w.dir() + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::chown(w.dir().c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(w.dir().c_str(), 0755), 0);
    ASSERT_EQ(::chown(shared.c_str(), 0, group), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02775), 0);
    { std::ofstream(shared + "/tempo.max", std::ios::binary) << table({}); }
    ASSERT_EQ(::chown((shared + "/tempo.max").c_str(), 0, group), 0);
    ASSERT_EQ(::chmod((shared + "/tempo.max").c_str(), 0664), 0);

    // As the user `uid` (own group uid, member of `group`): resume the saved game if
    // there is one (it must be `resumes`), save `saves`, enter `name` with `time`.
    // 0 when all went as it should; the step that failed otherwise.
    auto play_as = [&](uid_t uid, const std::string& resumes, const std::string& saves,
                       const std::string& name, int time) {
        const pid_t child = ::fork();
        if (child == 0) {
            const gid_t groups[] = {group};
            if (::setgroups(1, groups) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) {
                ::_exit(10);
            }
            ::umask(022);
            int step = 11;
            try {
                FakeBackend b;
                b.use_disk();
                Console con(b, shared);
                b.add_keys(0_s, name + "\r");
                b.add_keys(1_s, "x");
                if (!resumes.empty()) {
                    con.open_input("salva.dt");
                    if (con.input_text() != resumes) ::_exit(12);
                    con.close_file();
                }
                step = 13;
                con.open_output("salva.dt");
                con.write_record({saves});
                con.close_file();
                step = 14;
                Stato s;
                s.TIPO2 = 1;
                s.NOMSELEZ = "tempo.max";
                SELEZ(s, con, time, 0);
                step = 0;
            } catch (const ProgramExit&) {
            }
            ::_exit(step);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    };
    auto expect_file = [&](const std::string& name, uid_t owner, mode_t mode) {
        struct stat st {};
        ASSERT_EQ(::stat((shared + "/" + name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_uid, owner) << name;
        EXPECT_EQ(st.st_gid, group) << name;
        EXPECT_EQ(st.st_mode & 07777, mode) << name;
    };
    ASSERT_EQ(play_as(60001, "", "game of Uno", "Uno", 300), 0);
    expect_file("salva.dt", 60001, 0644);  // new: what the umask leaves
    expect_file("tempo.max", 60001, 0664);
    // Uno lets the group write the saved game, as a shared folder's player does.
    ASSERT_EQ(::chmod((shared + "/salva.dt").c_str(), 0664), 0);
    ASSERT_EQ(play_as(60002, "game of Uno", "game of Due", "Due", 200), 0);
    expect_file("salva.dt", 60002, 0664);
    expect_file("tempo.max", 60002, 0664);
    ASSERT_EQ(play_as(60001, "game of Due", "game of Uno again", "Uno", 100), 0);
    expect_file("salva.dt", 60001, 0664);
    EXPECT_EQ(w.file("shared/tempo.max"),
              table({{"Uno", "0100"}, {"Due", "0200"}, {"Uno", "0300"}}));
}

}  // namespace
}  // namespace tp
