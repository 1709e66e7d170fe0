// The word-list readers and their check on any word file: the game either stops with
// a message naming the file or builds a puzzle that can be played.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/exit.h"
#include "puzzle/caso.h"
#include "puzzle/leginiz.h"
#include "state/search_types.h"
#include "state/stato.h"
#include "test_world/test_world.h"

namespace {

// The types that read a word file, in menu order.
int word_types(const tp::SearchType** out) {
    int n = 0;
    for (const tp::SearchType& t : tp::kSearchTypes) {
        if (t.alphabet == tp::Alphabet::letters) out[n++] = &t;
    }
    return n;
}

}  // namespace

// The first byte chooses the search type among those with a word file, the rest is its
// word file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size < 1) return 0;
    const tp::SearchType* types[tp::kTypeCount] = {};
    const tp::SearchType& type = *types[bytes[0] % word_types(types)];
    const int tipo = type.TIPO2;
    const std::string file = type.file;
    tp::TestWorld w;
    w.put_file(file, std::string(reinterpret_cast<const char*>(bytes + 1), size - 1));
    w.keys(" ");  // the key that ends a stop message
    tp::Stato s;
    s.TIPO2 = static_cast<int16_t>(tipo);
    tp::LEGINIZ(s);
    try {
        tp::CASO(s, w.con);
    } catch (const tp::ProgramExit& e) {
        // A list that passed the check must never fail later, in the generator.
        if (e.status != 1 || e.message.find(file) == std::string::npos) abort();
        return 0;
    }
    for (int k = 1; k <= 9; ++k) {
        for (int u : {2 * k - 1, 2 * k}) {
            if (static_cast<int>(s.PAR2[u].size()) != k + 3) abort();
        }
    }
    for (int r = 1; r <= 19; ++r) {
        for (int c = 1; c <= 17; ++c) {
            if (s.RI[r][c].size() != 1) abort();
        }
    }
    return 0;
}
