#include "console/items.h"

#include <cerrno>

#include "console/text.h"

namespace tp {

namespace {

bool is_line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

std::string record_line(const std::vector<Item>& items) {
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) line += ',';
        if (items[i].is_text) {
            line += '"' + items[i].text + '"';
        } else {
            line += std::to_string(items[i].value);
        }
    }
    return line + "\r\n";
}

std::string record_line(std::initializer_list<Item> items) {
    // Building a vector selects the other overload; passing the list itself would call this
    // function again.
    return record_line(std::vector<Item>(items));
}

// Whether byte p is there, taking the source's next parts until it is or the file ends.
// Only the bytes from the current item on are kept.
bool ItemReader::has(size_t p) {
    while (p >= data_.size()) {
        if (!source_ || error_) return false;
        if (p - item_start_ >= max_item_) {
            error_ = EFBIG;
            return false;
        }
        if (item_start_ > 0) {
            data_.erase(0, item_start_);
            pos_ -= item_start_;
            p -= item_start_;
            item_start_ = 0;
        }
        const size_t before = data_.size();
        error_ = source_(data_);
        if (error_ || data_.size() == before) {
            source_ = nullptr;
            return false;
        }
    }
    return true;
}

void ItemReader::skip_blanks() {
    while (has(pos_) && (data_[pos_] == ' ' || data_[pos_] == '\t')) ++pos_;
}

// Items cross line ends: blanks and line ends before an item are skipped.
bool ItemReader::start_item() {
    for (;; ++pos_) {
        item_start_ = pos_;
        if (!has(pos_)) return false;
        const char c = data_[pos_];
        if (c != ' ' && c != '\t' && !is_line_end(c)) return true;
    }
}

bool ItemReader::at_end() { return !start_item(); }

// Positions are kept from the item's start: taking a part may move the bytes kept.
std::string ItemReader::raw_item(bool as_text) {
    auto at = [this](size_t p) { return data_[p]; };
    size_t from = 0;  // the item's text, from its start
    auto text = [&] { return data_.substr(item_start_ + from, pos_ - item_start_ - from); };
    std::string item;
    if (as_text && at(pos_) == '"') {
        from = 1;
        ++pos_;
        while (has(pos_) && at(pos_) != '"') ++pos_;
        item = text();
        if (has(pos_)) ++pos_;
        while (has(pos_) && at(pos_) != ',' && !is_line_end(at(pos_))) ++pos_;
    } else if (as_text) {
        while (has(pos_) && at(pos_) != ',' && !is_line_end(at(pos_))) ++pos_;
        item = text();
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    } else {
        while (has(pos_) && at(pos_) != ',' && at(pos_) != ' ' && at(pos_) != '\t' &&
               !is_line_end(at(pos_))) {
            ++pos_;
        }
        item = text();
        skip_blanks();
    }
    // The comma or line end (CR LF, CR or LF) that closes the item.
    if (has(pos_) && (at(pos_) == ',' || at(pos_) == '\n')) {
        ++pos_;
    } else if (has(pos_) && at(pos_) == '\r') {
        ++pos_;
        if (has(pos_) && at(pos_) == '\n') ++pos_;
    }
    if (max_item_ && !error_ && pos_ - item_start_ > max_item_) error_ = EFBIG;
    return item;
}

bool ItemReader::read_text(std::string& out) {
    if (at_end()) return false;
    out = raw_item(true);
    return !error_;
}

bool ItemReader::read_int(int16_t& out) {
    if (at_end()) return false;
    out = to_int16(val(raw_item(false)));
    return !error_;
}

}  // namespace tp
