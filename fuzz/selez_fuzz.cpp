// The top-ten table on any records file: it either stops with a message naming the
// file, or shows ten rows inside their frame and, after a new entry, writes a file
// that reads back item for item.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/exit.h"
#include "console/items.h"
#include "screens/selez.h"
#include "state/search_types.h"
#include "state/stato.h"
#include "test_world/test_world.h"

namespace {

// The double frame of the table: columns 1 and 80, and the inner box at 15 and 66.
void check_frame(const tp::Screen& screen) {
    for (int r = 3; r <= 14; ++r) {
        if (screen.at(r, 15).ch != 0xBA || screen.at(r, 66).ch != 0xBA) abort();
    }
    for (int r = 2; r <= 22; ++r) {
        if (screen.at(r, 1).ch != 0xBA || screen.at(r, 80).ch != 0xBA) abort();
    }
}

}  // namespace

// Byte 0: bit 0 enters a new time, bit 1 numbers; bytes 1-2 the time; the rest the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 3) return 0;
    const bool enter = bytes[0] & 1;
    const int tem = (bytes[1] | bytes[2] << 8) % 10000;
    const std::string data(reinterpret_cast<const char*>(bytes + 3), size - 3);
    const tp::Family family = (bytes[0] & 2) ? tp::Family::numbers : tp::Family::words;
    const std::string records = tp::records_file(family);
    tp::TestWorld w;
    w.put_file(records, data);
    tp::Stato s;
    s.NOMSELEZ = records;
    s.TIPO2 = static_cast<int16_t>(tp::first_type_of(family));
    if (enter) w.type("Ab9\r");
    w.keys(" ");  // the key that leaves the table, or ends a stop message
    try {
        tp::SELEZ(s, w.con, tem, enter ? 0 : 1);
    } catch (const tp::ProgramExit& e) {
        if (e.status != 1 || e.message.find(records) == std::string::npos) abort();
        return 0;
    }
    check_frame(w.con.screen());
    if (!enter) return 0;

    const std::string written = w.file(records);
    tp::ItemReader reader(written);
    std::vector<tp::Item> items;
    std::string text;
    while (reader.read_text(text)) items.emplace_back(text);
    if (items.size() != 20) abort();
    std::string again;
    for (size_t i = 0; i < items.size(); i += 2) {
        again += tp::record_line({items[i], items[i + 1]});
    }
    if (again != written) abort();
    return 0;
}
