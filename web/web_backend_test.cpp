#include "web/web_backend.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/keyqueue.h"
#include "console/keys.h"
#include "console/prompt.h"
#include "test_world/fake_page.h"
#include "web/library.h"

namespace tp {
namespace {

std::string collected(WebBackend& b) {
    std::deque<char> q;
    b.collect_keys(q);
    return {q.begin(), q.end()};
}

// Keys as the C++ chose them, taken at once into the game's queue; pointer events in
// records through the one gesture machine.
TEST(WebBackend, KeysAndPointerRecordsBecomeKeysAndMouseEvents) {
    reset_fake_page();
    // Before the game runs a key is only answered: the first key starts the game.
    EXPECT_EQ(web_key("p", "KeyP", 0), 1);
    EXPECT_EQ(web_key("F5", "F5", 0), 0);
    WebBackend b;
    EXPECT_EQ(collected(b), "");
    EXPECT_EQ(web_key("p", "KeyP", 0), 1);
    EXPECT_EQ(web_key("ArrowUp", "ArrowUp", 0), 1);
    EXPECT_EQ(web_key("r", "KeyR", key::kCtrl), 0);  // the browser's own
    EXPECT_EQ(collected(b), "p" + key::up);
    // A touch key's codes, as its prompt gave them.
    const std::string ctrl_s = "\x13";
    web_codes(reinterpret_cast<const unsigned char*>(ctrl_s.data()), 1);
    web_codes(reinterpret_cast<const unsigned char*>(key::up.data()), 2);
    EXPECT_EQ(collected(b), ctrl_s + key::up);
    // A press, a move, a release: a drag.
    fake_page().input = std::string("D\0\x05\x07", 4) + "M\x05\x08" + "U\x05\x09";
    std::vector<QueuedKey> keys = split_keys(collected(b));
    ASSERT_EQ(keys.size(), 1U);
    ASSERT_TRUE(keys[0].is_mouse);
    EXPECT_EQ(keys[0].mouse.row, 5);
    EXPECT_EQ(keys[0].mouse.path, (std::vector<std::pair<int, int>>{{5, 8}, {5, 9}}));
    // A release lost (the pointer left the page): the next press ends that gesture
    // first, as in the terminal.
    fake_page().input =
        std::string("D\0\x03\x03", 4) + std::string("D\x01\x04\x04", 4) + "U\x04\x04";
    keys = split_keys(collected(b));
    ASSERT_EQ(keys.size(), 2U);
    EXPECT_EQ(keys[0].mouse.row, 3);
    EXPECT_FALSE(keys[0].mouse.right);
    EXPECT_EQ(keys[1].mouse.row, 4);
    EXPECT_TRUE(keys[1].mouse.right);
    // More than one look takes: whole records each time, none lost or cut.
    fake_page().input.clear();
    for (int i = 0; i < 700; ++i) fake_page().input += std::string("D\0\x05\x07", 4) + "U\x05\x07";
    size_t clicks = 0;
    for (int look = 0; look < 3; ++look) {
        for (const QueuedKey& k : split_keys(collected(b))) {
            ASSERT_TRUE(k.is_mouse);
            EXPECT_EQ(k.mouse.row, 5);
            EXPECT_EQ(k.mouse.col, 7);
            ++clicks;
        }
    }
    EXPECT_EQ(clicks, 700U);
}

// A file reaches the storage whole, when its twin is renamed over it; a full storage
// fails the rename and keeps the old file.
TEST(WebBackend, FilesAreStoredWholeAtTheRename) {
    reset_fake_page();
    WebBackend b;
    fake_page().stored["contr.dt"] = "0\r\n";
    Console con(b, ".");
    con.open_output("contr.dt");
    con.write_record({1});
    EXPECT_EQ(fake_page().stored.size(), 1U);  // the twin is not in the storage
    con.close_file();
    EXPECT_EQ(fake_page().stored, (std::map<std::string, std::string>{{"contr.dt", "1\r\n"}}));
    std::string data;
    EXPECT_EQ(b.files().read("./contr.dt", 100, data), 0);
    EXPECT_EQ(data, "1\r\n");
    EXPECT_EQ(b.files().read("./contr.dt", 2, data), EFBIG);
    EXPECT_EQ(b.files().read("./salva.dt", 100, data), ENOENT);

    fake_page().full = true;
    int handle = 0;
    std::string twin = "./contr.dtXXXXXX.new";
    ASSERT_EQ(b.files().create(twin, 4, {}, handle), 0);
    EXPECT_EQ(twin, "./contr.dt000002.new");  // the console made the first
    b.files().write(handle, "2\r\n");
    EXPECT_EQ(b.files().rename(twin, "./contr.dt"), ENOSPC);
    EXPECT_EQ(fake_page().stored["contr.dt"], "1\r\n");
}

// Tones join by the contract's rule; the game's time is the clock's, whatever the
// audio does.
TEST(WebBackend, TonesJoinIntoATune) {
    reset_fake_page();
    WebBackend b;
    fake_page().now_ms = 1000;
    b.sound(440, 100_ms);
    EXPECT_EQ(fake_page().now_ms, 1100);
    fake_page().now_ms += 25;  // the game's thread late by 25 ms: still one tune
    b.sound(880, 50_ms);
    fake_page().now_ms += 40;  // a gap
    b.sound(0, 50_ms);         // a rest sounds nothing, but takes its time
    b.sound(220, 10_ms);
    ASSERT_EQ(fake_page().tones.size(), 3U);
    EXPECT_EQ(fake_page().tones[0].start_ms, 1000);
    EXPECT_EQ(fake_page().tones[1].start_ms, 1100);
    EXPECT_EQ(fake_page().tones[2].start_ms, 1150 + 40 + 50);
}

// The end: the last screen reaches the page, then the status and message.
TEST(WebBackend, EndShowsTheLastScreenAndTheMessage) {
    reset_fake_page();
    WebBackend b;
    Console con(b, ".");
    con.locate(1, 1);
    con.print("Fine");
    b.end(con.screen(), 2, "Path/File access error: x", false);
    ASSERT_FALSE(fake_page().frame.empty());
    EXPECT_EQ(fake_page().frame[0], 'F');
    EXPECT_EQ(fake_page().status, 2);
    EXPECT_EQ(fake_page().message, "Path/File access error: x");
}

// What the game waits for reaches the page as JSON in UTF-8: the kind by name, the
// texts out of code page 437, quotes escaped, each key's code as its bytes; a sentence
// said goes out in UTF-8, and a prompt the same as the last is not sent again.
TEST(WebBackend, PromptsAndSentencesGoToThePage) {
    reset_fake_page();
    WebBackend b;
    Console con(b);
    con.prompt(question_prompt("Vai al men\xA3?"));
    EXPECT_EQ(fake_page().prompt,
              "{\"kind\":\"question\",\"text\":\"Vai al men\xC3\xBA?\",\"items\":[],\"chosen\":0,"
              "\"length\":0,\"value\":\"\",\"keys\":[{\"label\":\"S\xC3\xAC\",\"code\":[115]},"
              "{\"label\":\"No\",\"code\":[110]}],\"moving\":[],\"touch\":[0,0,0,0,1]}");
    Prompt menu = menu_prompt(R"(a "b"\)", {"uno", "due"}, 1, {});
    con.prompt(menu);
    EXPECT_NE(fake_page().prompt.find("\"text\":\"a \\\"b\\\"\\\\\""), std::string::npos)
        << fake_page().prompt;
    EXPECT_NE(fake_page().prompt.find("\"items\":[\"uno\",\"due\"],\"chosen\":1"),
              std::string::npos);
    EXPECT_NE(fake_page().prompt.find("{\"label\":\"Su\",\"code\":[0,72]}"), std::string::npos);
    fake_page().prompt.clear();
    con.prompt(menu);
    EXPECT_EQ(fake_page().prompt, "");
    con.prompt(text_prompt("Nome:", 21, "AB"));
    EXPECT_NE(fake_page().prompt.find("\"kind\":\"text\",\"text\":\"Nome:\""), std::string::npos);
    EXPECT_NE(fake_page().prompt.find("\"length\":21,\"value\":\"AB\""), std::string::npos);
    con.say("Esci al DOS? S\x8D o no.");
    EXPECT_EQ(fake_page().said, (std::vector<std::string>{"Esci al DOS? S\xC3\xAC o no."}));
}

}  // namespace
}  // namespace tp
