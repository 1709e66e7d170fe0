#pragma once
// A file the player uploads is read as the game reads it from its folder, before it
// is stored: a damaged one gets the game's message and changes nothing.

#include <string>

namespace tp {

// The files a player can bring from another copy of the game.
bool uploadable(const std::string& name);

// "" when `bytes` read well as the game's file `name`, else the game's message.
std::string check_upload(const std::string& name, const std::string& bytes);

}  // namespace tp
