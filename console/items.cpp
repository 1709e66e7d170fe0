/*
 * Turns items into comma-separated record lines and takes such lines apart again, item by item. A
 * reader holds the data and one position that only moves forward. read_text and read_int first ask
 * at_end, which looks ahead without moving, because raw_item needs an item to be there. The caller
 * chooses text or integer at each read, so reads must follow the order of the items.
 */
#include "console/items.h"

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

void ItemReader::skip_blanks() {
    while (pos_ < data_.size() && (data_[pos_] == ' ' || data_[pos_] == '\t')) ++pos_;
}

// Items cross line ends: blanks and line ends before an item are skipped.
bool ItemReader::at_end() const {
    size_t p = pos_;
    while (p < data_.size() && (data_[p] == ' ' || data_[p] == '\t' || is_line_end(data_[p]))) {
        ++p;
    }
    return p >= data_.size();
}

// Consumes the comma or line end (CR LF, CR or LF) that closes an item.
static void consume_separator(const std::string& d, size_t& p) {
    if (p >= d.size()) return;
    if (d[p] == ',' || d[p] == '\n') {
        ++p;
    } else if (d[p] == '\r') {
        ++p;
        if (p < d.size() && d[p] == '\n') ++p;
    }
}

std::string ItemReader::raw_item(bool as_text) {
    while (pos_ < data_.size() &&
           (data_[pos_] == ' ' || data_[pos_] == '\t' || is_line_end(data_[pos_]))) {
        ++pos_;
    }
    std::string item;
    if (as_text && data_[pos_] == '"') {
        // Commas and line ends inside the quotes belong to the text. Without a closing quote the
        // item runs to the end of the data.
        size_t end = data_.find('"', pos_ + 1);
        if (end == std::string::npos) end = data_.size();
        item = data_.substr(pos_ + 1, end - pos_ - 1);
        pos_ = end < data_.size() ? end + 1 : end;
        while (pos_ < data_.size() && data_[pos_] != ',' && !is_line_end(data_[pos_])) ++pos_;
    } else if (as_text) {
        size_t start = pos_;
        while (pos_ < data_.size() && data_[pos_] != ',' && !is_line_end(data_[pos_])) ++pos_;
        item = data_.substr(start, pos_ - start);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
    } else {
        size_t start = pos_;
        while (pos_ < data_.size() && data_[pos_] != ',' && data_[pos_] != ' ' &&
               data_[pos_] != '\t' && !is_line_end(data_[pos_])) {
            ++pos_;
        }
        item = data_.substr(start, pos_ - start);
        // A blank ends an integer, so the position must move on to the separator. Otherwise, in "7
        // ,5", the comma would remain and the next read would give an empty item instead of 5.
        skip_blanks();
    }
    consume_separator(data_, pos_);
    return item;
}

bool ItemReader::read_text(std::string& out) {
    if (at_end()) return false;
    out = raw_item(true);
    return true;
}

bool ItemReader::read_int(int16_t& out) {
    if (at_end()) return false;
    // An empty item still counts as read.
    out = to_int16(val(raw_item(false)));
    return true;
}

}  // namespace tp
