#pragma once
// The terminfo description of the player's terminal ($TERM), read once at start.
// Strings come back as the database has them (padding included); "" when absent.

#include <string>

namespace tp::terminfo {

// Reads the description for the terminal on `fd`; false when $TERM names no terminal
// the database knows (or there is no database).
bool load(int fd);
std::string str(const char* name);
int num(const char* name);  // -1 when absent
bool flag(const char* name);
// A parameterised string with its arguments put in.
std::string param(const std::string& cap, int a, int b = 0);
// Writes a string to standard output (buffered; flush stdout after).
void put(const std::string& s);

}  // namespace tp::terminfo
