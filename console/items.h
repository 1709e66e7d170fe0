#pragma once
// Item reading and quoted record lines: the only file syntax of the game.

#include <cstdint>
#include <functional>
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

// Reads items from the bytes of a file: all of them at once, or a part at a time from a
// source that appends the next part (nothing at the end of the file), taken only when an
// item needs it.
class ItemReader {
public:
    // Appends the file's next bytes to `data`; 0, or the errno value of a failure.
    using Source = std::function<int(std::string& data)>;
    explicit ItemReader(std::string data) : data_(std::move(data)) {}
    // `data` the file's first part; an item with its comma or line end longer than
    // `max_item` bytes is not read (EFBIG), so that no file, however long, is held whole.
    ItemReader(std::string data, Source source, size_t max_item)
        : data_(std::move(data)), source_(std::move(source)), max_item_(max_item) {}
    // False at the end of the data (past the last item), or when error() is set.
    bool read_text(std::string& out);
    bool read_int(int16_t& out);
    bool at_end();
    // Why the last read failed: EFBIG an item too long, else the source's failure; 0
    // when it was the end of the file.
    int error() const { return error_; }

private:
    bool has(size_t p);
    bool start_item();
    std::string raw_item(bool as_text);
    void skip_blanks();
    std::string data_;
    size_t pos_ = 0;
    Source source_;
    size_t max_item_ = 0;
    size_t item_start_ = 0;
    int error_ = 0;
};

}  // namespace tp
