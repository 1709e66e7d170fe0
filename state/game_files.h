#pragma once
// The game's files: one row each, read by the start (which makes the missing ones and
// clears writes cut short), the page's file bar and upload check, and the tests. Word
// files are named by their search types and records files by their families
// (state/search_types.h); the rest are named here.

#include <string_view>
#include <vector>

#include "state/search_types.h"

namespace tp {

// What a file holds, and which files are written together.
enum class FileKind {
    words,        // a search type's word list
    settings,     // the settings screen: impo.dxl, then colori.col
    search_type,  // the last search type chosen
    game,         // S in play: salva.dt (the game), then contr.dt (its flag)
    records,      // a family's top ten
    days,         // the days played: the day's puzzles, one line a day
};

struct GameFile {
    const char* name;
    FileKind kind;
    bool delivered;       // data/ holds a copy, which the launcher and the page give
    bool made;            // the start makes it with its delivered bytes when missing
    std::string_view by;  // what writes it; empty: nothing, the game only reads it
    Family family;        // a records file's family
    bool exchanged;       // the player may download it and upload it from another copy
};

inline constexpr GameFile kColoursFile{"colori.col",          FileKind::settings, true, true,
                                       "the settings screen", Family::words,      true};
inline constexpr GameFile kSoundFile{
    "impo.dxl", FileKind::settings, true, true, "the settings screen", Family::words, true};
inline constexpr GameFile kSearchTypeFile{
    "ricer.tip", FileKind::search_type, true, true, "the search-type screen", Family::words, true};
inline constexpr GameFile kSavedFlagFile{
    "contr.dt", FileKind::game, true, true, "S in play, and the title's resume", Family::words,
    true};
inline constexpr GameFile kSavedGameFile{"salva.dt",  FileKind::game, false, false,
                                         "S in play", Family::words,  true};
inline constexpr GameFile kDaysFile{
    "giorni.dt", FileKind::days, false, false, "the end of a game of a day's puzzle", Family::words,
    true};

// Every file of the game, in the order of the rows above: the settings, the search
// type, the saved game (its flag first), the days played, the records of each family,
// the word lists.
inline std::vector<GameFile> game_files() {
    std::vector<GameFile> files = {kSoundFile,     kColoursFile,   kSearchTypeFile,
                                   kSavedFlagFile, kSavedGameFile, kDaysFile};
    for (const RecordsFamily& f : kFamilies) {
        files.push_back({f.records, FileKind::records, true, false, "the top ten's name entry",
                         f.family, true});
    }
    for (const SearchType& t : kSearchTypes) {
        if (*t.file != '\0') {
            files.push_back({t.file, FileKind::words, true, false, "", t.family, false});
        }
    }
    return files;
}

// The row of the file `name`; nullptr for a name that is not the game's.
inline const GameFile* game_file(std::string_view name) {
    static const std::vector<GameFile> files = game_files();
    for (const GameFile& f : files) {
        if (std::string_view(f.name) == name) return &f;
    }
    return nullptr;
}

}  // namespace tp
