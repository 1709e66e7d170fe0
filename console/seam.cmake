# The seam as a compile error. A source of a library given to tp_seam() reads console/seam.h first
# (the machine's calls become errors) and finds a refusing stand-in ahead of each
# machine header below, so that including one stops the build with the fix.
set(TP_REFUSED_HEADERS
  cstdio stdio.h iostream fstream filesystem
  ctime time.h sys/time.h chrono thread unistd.h random
  csignal signal.h fcntl.h poll.h sys/poll.h sys/stat.h dirent.h
  termios.h curses.h ncurses.h ncursesw/curses.h term.h alsa/asoundlib.h dlfcn.h)
set(TP_REFUSED_DIR ${CMAKE_CURRENT_BINARY_DIR}/refused)
foreach(TP_REFUSED ${TP_REFUSED_HEADERS})
  # Until console/seam.h closes the door the stand-in passes on to the real header,
  # for the standard headers that need it.
  file(CONFIGURE OUTPUT ${TP_REFUSED_DIR}/${TP_REFUSED} @ONLY CONTENT [[
// Made by console/seam.cmake: <@TP_REFUSED@> refused in the game folders.
#ifdef TP_SEAM_CLOSED
#error "game code reaches the machine through console/ (Console or Backend): <@TP_REFUSED@> belongs in a backend (terminal/, web/)"
#else
#include_next <@TP_REFUSED@>
#endif
]])
endforeach()

set(TP_SEAM_FLAGS -isystem${TP_REFUSED_DIR} -include${CMAKE_CURRENT_LIST_DIR}/seam.h)
# The sources of a folder's library.
function(tp_seam target)
  target_compile_options(${target} PRIVATE ${TP_SEAM_FLAGS})
endfunction()
