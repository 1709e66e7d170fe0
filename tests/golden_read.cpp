// The goldens and their masks as the C++ reads them, for the test that the browser test's
// Python (tests/e2e/golden.py) reads them alike: golden_read DIR prints, for each
// DIR/NAME.txt in name order, its cells, cursor and mask areas, then the cells that
// differ (golden_diff, under NAME's mask) from three screens: the next golden's, NAME's
// own with every capital letter the next one (Z the A), and NAME's own with every
// background the next one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "test_world/golden.h"

namespace {

void print_diff(const char* what, const tp::GoldenCells& got, const std::string& golden,
                const tp::GoldenMask& mask) {
    const std::string diff = tp::golden_diff(got, golden, mask, 1 << 20);
    std::printf("diff %s\n", what);
    for (size_t at = 0; at < diff.size();) {
        const size_t end = diff.find('\n', at);
        const std::string line = diff.substr(at, end - at);
        std::printf("%s\n", line.substr(0, line.find(':')).c_str());
        at = end + 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(argv[1])) {
        if (e.path().extension() == ".txt") names.push_back(e.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    std::vector<tp::GoldenCells> cells(names.size());
    std::vector<std::string> texts(names.size());
    std::vector<tp::GoldenMask> masks(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string base = std::string(argv[1]) + "/" + names[i];
        texts[i] = tp::read_golden(base + ".txt");
        std::string why = tp::parse_golden(texts[i], cells[i]);
        if (why.empty()) why = tp::parse_mask(tp::read_golden(base + ".mask"), masks[i]);
        if (!why.empty()) {
            std::fprintf(stderr, "%s: %s\n", names[i].c_str(), why.c_str());
            return 1;
        }
    }
    for (size_t i = 0; i < names.size(); ++i) {
        const tp::GoldenCells& g = cells[i];
        std::printf("golden %s\n", names[i].c_str());
        for (int r = 0; r < tp::kRows; ++r) {
            for (int c = 0; c < tp::kCols; ++c) {
                const tp::Cell& cell = g.cells[r][c];
                std::printf("%d %d %u %d %d %d\n", r + 1, c + 1,
                            static_cast<unsigned>(tp::cp437_to_unicode(cell.ch)), cell.fg & 15,
                            cell.bg, cell.fg >= 16 ? 1 : 0);
            }
        }
        std::printf("cursor %d %d %d\n", g.row, g.col, g.visible ? 1 : 0);
        for (const auto& a : masks[i].time) {
            std::printf("time %d %d %d %d\n", a.row0, a.row1, a.col0, a.col1);
        }
        for (const auto& a : masks[i].letters) {
            std::printf("letters %d %d %d %d\n", a.row0, a.row1, a.col0, a.col1);
        }
        print_diff("next", cells[(i + 1) % names.size()], texts[i], masks[i]);
        tp::GoldenCells capitals = g, backgrounds = g;
        for (int r = 0; r < tp::kRows; ++r) {
            for (int c = 0; c < tp::kCols; ++c) {
                tp::Cell& k = capitals.cells[r][c];
                if (k.ch >= 'A' && k.ch <= 'Z') k.ch = k.ch == 'Z' ? 'A' : k.ch + 1;
                tp::Cell& b = backgrounds.cells[r][c];
                b.bg = static_cast<uint8_t>((b.bg + 1) % 8);
            }
        }
        print_diff("capitals", capitals, texts[i], masks[i]);
        print_diff("backgrounds", backgrounds, texts[i], masks[i]);
    }
    return 0;
}
