#pragma once
// Item reading and quoted record lines: the only file syntax of the game.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace tp {

// One item of a quoted record line: a text or an integer.
struct Item {
    // NOLINTBEGIN(google-explicit-constructor): a record is written as a list, {word, 1}
    Item(std::string t) : is_text(true), text(std::move(t)) {}
    Item(const char* t) : is_text(true), text(t) {}
    Item(int v) : value(v) {}
    // NOLINTEND(google-explicit-constructor)
    bool is_text = false;
    std::string text;
    int value = 0;
};

// Items separated by commas, texts quoted, integers plain, CR LF at the end.
std::string record_line(std::initializer_list<Item> items);
std::string record_line(const std::vector<Item>& items);

// Reads items from the bytes of a whole file.
class ItemReader {
public:
    explicit ItemReader(std::string data) : data_(std::move(data)) {}
    // False at the end of the data (past the last item).
    bool read_text(std::string& out);
    bool read_int(int16_t& out);
    bool at_end() const;

private:
    std::string raw_item(bool as_text);
    void skip_blanks();
    std::string data_;
    size_t pos_ = 0;
};

}  // namespace tp
