#pragma once
// Read ahead of every source of the game folders (the build force-includes it): the
// game reaches the machine only through console/ and the backend behind it, and here
// a machine header or call is a compile error.
//
// First the standard headers game code may use, read while the door is open; some
// of them bring the C library's declarations of the machine's calls with them. A
// standard header that is missing here and brings a refused one along is refused
// too: add it here.
#include <algorithm>
#include <array>
#include <bitset>
#include <cassert>
#include <cctype>
#include <climits>
#include <cmath>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

// From here an include of a machine's header (<cstdio>, <unistd.h>, <chrono>, curses,
// ALSA...: the build puts a refusing stand-in for each ahead of the real one) stops
// the build,
#define TP_SEAM_CLOSED 1

// and so does a use of the machine's calls, with the way the game takes instead.
// These are the game's only macros: nothing else turns a call into an error that
// names its fix.
#define TP_SEAM_REFUSE(text) _Pragma(#text)
// clang-format off
// NOLINTBEGIN(readability-identifier-naming): each refused call is a macro of its own name
#define TP_SEAM_FILES TP_SEAM_REFUSE(GCC error "files in game code: the game reads and writes them through Console (open_input, open_output, file_exists)")
#define fopen TP_SEAM_FILES fopen
#define freopen TP_SEAM_FILES freopen
#define fdopen TP_SEAM_FILES fdopen
#define fclose TP_SEAM_FILES fclose
#define fread TP_SEAM_FILES fread
#define fwrite TP_SEAM_FILES fwrite
#define fgets TP_SEAM_FILES fgets
#define fputs TP_SEAM_FILES fputs
#define fgetc TP_SEAM_FILES fgetc
#define fputc TP_SEAM_FILES fputc
#define getc TP_SEAM_FILES getc
#define putc TP_SEAM_FILES putc
#define fscanf TP_SEAM_FILES fscanf
#define fflush TP_SEAM_FILES fflush
#define tmpfile TP_SEAM_FILES tmpfile
#define tmpnam TP_SEAM_FILES tmpnam
#define unlink TP_SEAM_FILES unlink
#define mkstemp TP_SEAM_FILES mkstemp
#define opendir TP_SEAM_FILES opendir
#define readdir TP_SEAM_FILES readdir
#define TP_SEAM_PRINT TP_SEAM_REFUSE(GCC error "printing in game code: the game writes the screen through Console (print, at)")
#define printf TP_SEAM_PRINT printf
#define vprintf TP_SEAM_PRINT vprintf
#define fprintf TP_SEAM_PRINT fprintf
#define vfprintf TP_SEAM_PRINT vfprintf
#define puts TP_SEAM_PRINT puts
#define putchar TP_SEAM_PRINT putchar
#define getchar TP_SEAM_PRINT getchar
#define scanf TP_SEAM_PRINT scanf
#define perror TP_SEAM_PRINT perror
#define TP_SEAM_TIME TP_SEAM_REFUSE(GCC error "a clock in game code: the game reads time from Console (now, timer, time_of_day)")
#define time TP_SEAM_TIME time
#define clock TP_SEAM_TIME clock
#define clock_gettime TP_SEAM_TIME clock_gettime
#define gettimeofday TP_SEAM_TIME gettimeofday
#define localtime TP_SEAM_TIME localtime
#define localtime_r TP_SEAM_TIME localtime_r
#define gmtime TP_SEAM_TIME gmtime
#define mktime TP_SEAM_TIME mktime
#define strftime TP_SEAM_TIME strftime
#define difftime TP_SEAM_TIME difftime
#define ctime TP_SEAM_TIME ctime
#define asctime TP_SEAM_TIME asctime
#define TP_SEAM_WAIT TP_SEAM_REFUSE(GCC error "a sleep in game code: the game waits through Console (wait_until, wait_whole_key)")
#define sleep TP_SEAM_WAIT sleep
#define usleep TP_SEAM_WAIT usleep
#define nanosleep TP_SEAM_WAIT nanosleep
#define clock_nanosleep TP_SEAM_WAIT clock_nanosleep
#define TP_SEAM_RANDOM TP_SEAM_REFUSE(GCC error "random numbers in game code: the game draws them from Console (randomize, rnd)")
#define rand TP_SEAM_RANDOM rand
#define srand TP_SEAM_RANDOM srand
#define rand_r TP_SEAM_RANDOM rand_r
#define random TP_SEAM_RANDOM random
#define srandom TP_SEAM_RANDOM srandom
#define drand48 TP_SEAM_RANDOM drand48
#define TP_SEAM_PROCESS TP_SEAM_REFUSE(GCC error "the environment or other programs in game code: main() and the backends reach them, the game gets what it needs passed in")
#define getenv TP_SEAM_PROCESS getenv
#define secure_getenv TP_SEAM_PROCESS secure_getenv
#define setenv TP_SEAM_PROCESS setenv
#define unsetenv TP_SEAM_PROCESS unsetenv
#define putenv TP_SEAM_PROCESS putenv
#define system TP_SEAM_PROCESS system
#define popen TP_SEAM_PROCESS popen
#define fork TP_SEAM_PROCESS fork
#define TP_SEAM_EXIT TP_SEAM_REFUSE(GCC error "ending the program in game code: the game throws ProgramExit (console/exit.h)")
#define exit TP_SEAM_EXIT exit
#define _Exit TP_SEAM_EXIT _Exit
#define quick_exit TP_SEAM_EXIT quick_exit
#define abort TP_SEAM_EXIT abort
#define atexit TP_SEAM_EXIT atexit
// NOLINTEND(readability-identifier-naming)
// clang-format on
