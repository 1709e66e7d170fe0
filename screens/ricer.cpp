// The search-type screen: the types chosen with Up and Down, confirmed with Enter.
#include "screens/ricer.h"

#include <algorithm>
#include <iterator>

#include "console/console.h"
#include "console/exit.h"
#include "console/keys.h"
#include "console/prompt.h"
#include "console/text.h"
#include "screens/tramalet.h"
#include "state/game_files.h"
#include "state/search_types.h"

namespace tp {

namespace {

void box(Console& con, int top, int bottom) {
    con.locate(top, 31);
    con.print_line("\xC9" + repeat("\xCD", 19) + "\xBB");
    for (int r = top + 1; r < bottom; ++r) {
        con.locate(r, 31);
        con.print("\xBA");
        con.locate(r, 51);
        con.print_line("\xBA");
    }
    con.locate(bottom, 31);
    con.print_line("\xC8" + repeat("\xCD", 19) + "\xBC");
}

// Three frames down one side; rows 19 to 25 are written without line ends so the
// screen does not scroll.
void side_frames(Console& con, int base) {
    auto put = [&](int row, const std::string& text) {
        con.locate(row, base);
        if (row >= 19) {
            con.print(text);
        } else {
            con.print_line(text);
        }
    };
    for (int top : {2, 10, 18}) {
        put(top, "\xC9" + repeat("\xCD", 9) + "\xBB");
    }
    for (int r = 3; r <= 8; ++r) {
        for (int off : {0, 8, 16}) {
            put(r + off, "\xBA" + spaces(9) + "\xBA");
        }
    }
    for (int bottom : {9, 17, 25}) {
        put(bottom, "\xC8" + repeat("\xCD", 9) + "\xBC");
    }
}

// A type's label without the dots that fill its place.
std::string spoken_label(const SearchType& t) {
    std::string label = t.label;
    while (!label.empty() && (label.back() == '.' || label.back() == ' ')) label.pop_back();
    return label;
}

// The menu as the player has it: the types' names, the chosen one marked.
Prompt type_prompt(int TIPO2) {
    std::vector<std::string> items;
    for (const SearchType& t : kSearchTypes) items.push_back(spoken_label(t));
    return menu_prompt("Scelta ricerca", items, TIPO2 - 1, {enter_key(), esc_key()});
}

// Marks the chosen type and says it.
void mark_type(Console& con, int TIPO2) {
    SELETIPO(con, TIPO2);
    con.prompt(type_prompt(TIPO2));
    if (const SearchType* t = search_type(TIPO2)) con.say(spoken_label(*t));
}

// A click on a label moves the highlight there with the tone of Up and Down; a
// double click on it chooses it. True when chosen.
bool mouse_choice(Console& con, const MouseEvent& e, int16_t& TIPO2) {
    if (e.right || !e.path.empty() || e.col < 33 || e.col > 49) return false;
    const auto* t = std::find_if(std::begin(kSearchTypes), std::end(kSearchTypes),
                                 [&](const SearchType& type) { return type.row == e.row; });
    if (t == std::end(kSearchTypes)) return false;
    if (t->TIPO2 != TIPO2) {
        TIPO2 = static_cast<int16_t>(t->TIPO2);
        con.tone(2000, ticks(0.7));
        mark_type(con, TIPO2);
    }
    return e.twice;
}

}  // namespace

void SELETIPO(Console& con, int TIPO2) {
    con.color(15, 0);
    for (const SearchType& t : kSearchTypes) {
        con.locate(t.row, 33);
        con.print_line(t.label);
    }
    con.color(1, 2);
    if (const SearchType* t = search_type(TIPO2)) {
        con.locate(t->row, 33);
        con.print_line(t->label);
    }
}

void RICER(Stato& s, Console& con, int first) {
    con.color_bg(0);
    con.cls();

    con.color_fg(14);
    con.locate(2, 32);
    con.print_line("- Scelta Ricerca -");
    con.color_fg(15);
    box(con, 4, kSearchTypes[kTypeCount - 1].row + 1);
    box(con, 19, 23);
    con.color_fg(14);
    con.locate(20, 33);
    con.print_line("<  o  >=seleziona");
    con.locate(22, 35);
    con.print_line("<  >=conferma");

    side_frames(con, 3);
    side_frames(con, 68);

    // The blocks keep the colours of the previous new game's type.
    TRAMALET(con, s.TIPO2, 13, 12);
    TRAMALET(con, s.TIPO2, 5, 12);
    TRAMALET(con, s.TIPO2, -3, 12);

    con.color_fg(10);
    con.locate(20, 34);
    con.print(chr(24));
    con.locate(20, 38);
    con.print(chr(25));
    con.locate(22, 36);
    con.print(chr(17) + chr(217));

    con.open_input(kSearchTypeFile.name);
    std::string stored = con.input_text();
    con.close_file();
    // A hand-edited value outside the types still gives the generator a valid one.
    s.TIPO2 = static_cast<int16_t>(std::clamp<int>(to_int16(val(stored)), 1, kTypeCount));
    if (search_type(first)) s.TIPO2 = static_cast<int16_t>(first);
    SELETIPO(con, s.TIPO2);
    con.say("Scelta ricerca. Su e gi\x97 per scegliere, Invio per confermare. Scelta: " +
            spoken_label(*search_type(s.TIPO2)));
    con.prompt(type_prompt(s.TIPO2));

    for (;;) {
        std::string k = con.wait_whole_key();
        bool chosen = false;
        if (k == key::mouse) chosen = mouse_choice(con, con.mouse(), s.TIPO2);
        if (k == key::esc) {
            con.color(7, 0);
            con.cls();
            throw ProgramExit{0, ""};
        }
        // Only the last character counts: Down or a typed capital P, Up or capital H.
        char last = k.back();
        if (last == 'P') {
            if (++s.TIPO2 > kTypeCount) {
                s.TIPO2 = kTypeCount;
            } else {
                con.tone(2000, ticks(0.7));
                mark_type(con, s.TIPO2);
            }
            SELETIPO(con, s.TIPO2);
        } else if (last == 'H') {
            if (--s.TIPO2 < 1) {
                s.TIPO2 = 1;
            } else {
                con.tone(2000, ticks(0.7));
                mark_type(con, s.TIPO2);
            }
            SELETIPO(con, s.TIPO2);
        }
        if (k == key::enter || chosen) {
            break;
        }
    }

    con.open_output(kSearchTypeFile.name);
    con.write_record({num_text(s.TIPO2)});
    con.close_file();
}

}  // namespace tp
