#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/text.h"
#include "puzzle/caso.h"

namespace tp {

namespace {

// ISO 8859-1 capital, then the code page 437 letter that shows it. Í goes to í: code page
// 437 has no capital Í, and the nearest glyph is the small letter.
constexpr unsigned char kConversion[9][2] = {
    {0xD6, 0x99}, {0xC4, 0x8E}, {0xD3, 0xA2}, {0xC1, 0xA0}, {0xD1, 0xA5},
    {0xC9, 0x90}, {0xCD, 0xA1}, {0xC0, 0x85}, {0xC7, 0x80},
};

// The nine replacements of SOSTIT applied in order to every byte, once: a word is then
// converted in one pass. Built from kConversion, so the result is the same as nine SOSTITs.
struct ConversionTable {
    unsigned char to[256]{};
    constexpr ConversionTable() {
        for (int b = 0; b < 256; ++b) {
            auto ch = static_cast<unsigned char>(b);
            for (const auto& pair : kConversion) {
                if (ch == pair[0]) ch = pair[1];
            }
            to[b] = ch;
        }
    }
};
constexpr ConversionTable kTable;

bool is_word_letter(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') ||
           std::any_of(std::begin(kConversion), std::end(kConversion),
                       [ch](const auto& pair) { return ch == pair[1]; });
}

// A word as it can stand in a message: control bytes hidden, long words cut.
std::string shown(const std::string& word) {
    std::string out;
    for (size_t i = 0; i < word.size() && i < 12; ++i) {
        auto ch = static_cast<unsigned char>(word[i]);
        out += ch < 32 || ch == 127 ? '?' : word[i];
    }
    if (word.size() > 12) out += "...";
    return "\"" + out + "\"";
}

}  // namespace

void LEGPAR(Stato& s, Console& con, const std::string& LISTA) {
    con.open_input(LISTA);
    for (int k = 1; k <= 137; k += 8) {
        for (int i = 0; i < 8; ++i) s.PAR[k + i] = con.input_text();
    }
    con.close_file();
}

void LEGPARTEDSPA(Stato& s, Console& con, const std::string& LISTA) {
    con.open_input(LISTA);
    for (int k = 1; k <= 69; k += 4) {
        for (int i = 0; i < 4; ++i) s.PAR[k + i] = con.input_text();
        for (int i = 0; i < 4; ++i) {
            for (char& c : s.PAR[k + i])
                c = static_cast<char>(kTable.to[static_cast<unsigned char>(c)]);
        }
    }
    con.close_file();
}

void SOSTIT(std::string& PARO, const std::string& CH1, const std::string& CH2) {
    std::string out;
    for (int i = 1; i <= len(PARO); ++i) {
        std::string ch = mid(PARO, i, 1);
        out += ch == CH1 ? CH2 : ch;
    }
    PARO = out;
}

// Word files are the player's to edit: a word that could never be found, or one that
// would break the word list on the play screen, stops the game with a clear message.
void check_word_list(const Stato& s, Console& con, const std::string& LISTA, int size, int block) {
    auto stop = [&](int k, const std::string& what) {
        con.fatal("Bad word list " + LISTA + ": word " + std::to_string(k) + " " + what);
    };
    for (int k = 1; k <= size; ++k) {
        const std::string& word = s.PAR[k];
        int first = k - (k - 1) % block;
        int length = (k - 1) / block + 4;
        if (word.empty()) stop(k, "is empty");
        if (len(word) > 12) stop(k, shown(word) + " is longer than 12 letters");
        if (len(word) != length) {
            stop(k, shown(word) + " has " + std::to_string(len(word)) + " letters, words " +
                        std::to_string(first) + " to " + std::to_string(first + block - 1) +
                        " need " + std::to_string(length));
        }
        for (char c : word) {
            auto ch = static_cast<unsigned char>(c);
            if (!is_word_letter(ch)) {
                stop(k, shown(word) + " holds a character (code " + std::to_string(ch) +
                            ") that is not a capital letter");
            }
        }
        for (int j = first; j < k; ++j) {
            if (s.PAR[j] == word) {
                stop(k, shown(word) + " repeats word " + std::to_string(j) + " of its block");
            }
        }
    }
}

std::vector<std::pair<int, int>> nested_words(const Stato& s, int size) {
    std::vector<std::pair<int, int>> out;
    for (int i = 1; i <= size; ++i) {
        const std::string& word = s.PAR[i];
        if (word.empty()) continue;
        std::string backwards(word.rbegin(), word.rend());
        for (int j = 1; j <= size; ++j) {
            const std::string& other = s.PAR[j];
            if (i == j || other.size() < word.size()) continue;
            if (other.find(word) != std::string::npos ||
                other.find(backwards) != std::string::npos) {
                out.emplace_back(i, j);
            }
        }
    }
    return out;
}

}  // namespace tp
