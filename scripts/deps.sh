#!/bin/sh
# Checks for what a build needs, as the build itself looks for it (commands on the PATH,
# libraries through pkg-config), and installs what is missing with apt-get as root, or
# says what to install.
# Usage: scripts/deps.sh play|deb|web|test|ci
#   play  compiler, CMake, make, pkg-config, terminfo, ALSA
#   deb   play, and the dpkg tools and file, with which cpack makes the package
#   web   CMake, make, Emscripten and Python (its server), for the web edition
#   test  deb and web, and GoogleTest, tmux, python3, locales, Chromium with its driver
#         and Selenium, debhelper, build-essential and git (the release's packages),
#         appstream (the metainfo's check): what make test uses
#   ci    test, and what CI's own checks add: clang with libFuzzer (fuzz/run.sh),
#         clang-format and clang-tidy (scripts/check_format.sh, scripts/check_tidy.sh)
group=${1:-play}
missing=""   # Debian packages
what=""      # the same, for a machine without apt-get

need() {  # need PACKAGE DESCRIPTION
    case " $missing " in *" $1 "*) return ;; esac
    missing="$missing $1"
    what="$what
  $2"
}

has() { command -v "$1" >/dev/null 2>&1; }

# Where pkg-config itself is missing, the libraries cannot be found either.
has_lib() { has pkg-config && pkg-config --exists "$1"; }

cmake_new_enough() {
    has cmake || return 1
    v=$(cmake --version 2>/dev/null | sed -n 's/^cmake version \([0-9]*\)\.\([0-9]*\).*/\1 \2/p')
    [ -n "$v" ] && set -- $v && { [ "$1" -gt 3 ] || { [ "$1" -eq 3 ] && [ "$2" -ge 20 ]; }; }
}

fuzzer_links() {
    t=$(mktemp -d) || return 1
    printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' \
        >"$t/f.cpp"
    clang++ -fsanitize=fuzzer "$t/f.cpp" -o "$t/f" >/dev/null 2>&1
    rc=$?
    rm -rf "$t"
    return $rc
}

check_play() {
    cmake_new_enough || need cmake "CMake 3.20 or later (cmake)"
    has "${CXX:-c++}" || has g++ || need g++ "a C++20 compiler (c++)"
    has make || need make "make"
    has pkg-config || need pkg-config "pkg-config"
    has_lib tinfo || need libncurses-dev "terminfo with its headers (pkg-config tinfo)"
    has_lib alsa || need libasound2-dev "ALSA with its headers (pkg-config alsa)"
}

check_deb() {
    check_play
    has dpkg-deb || need dpkg "dpkg-deb"
    has dpkg-shlibdeps || need dpkg-dev "dpkg-shlibdeps"
    has file || need file "file (cpack finds the libraries the game needs with it)"
}

# Debian's Selenium is in Debian's python3, which need not be the first on the PATH.
has_selenium() {
    for py in python3 /usr/bin/python3; do
        has "$py" && "$py" -c "import selenium" >/dev/null 2>&1 && return 0
    done
    return 1
}

check_web() {
    cmake_new_enough || need cmake "CMake 3.20 or later (cmake)"
    has make || need make "make"
    has em++ && has emcmake || need emscripten "Emscripten (em++, emcmake)"
    has python3 || need python3 "python3 (make web-play serves the page with it)"
}

check_test() {
    check_deb
    check_web
    has chromium || need chromium "Chromium (the web edition's test)"
    has chromedriver || need chromium-driver "chromedriver"
    # Where a user may not make namespaces (a chroot, some kernels) Chromium sandboxes
    # itself with Debian's setuid helper, or does not start.
    if has apt-get && [ ! -e /usr/lib/chromium/chrome-sandbox ]; then
        need chromium-sandbox "Chromium's sandbox helper"
    fi
    has_selenium || need python3-selenium "Selenium for python3"
    has_lib gtest_main || need libgtest-dev "GoogleTest (pkg-config gtest_main)"
    has tmux || need tmux "tmux"
    has dh && has dpkg-buildpackage || need debhelper "debhelper (dh: the source and binary packages)"
    # dpkg-buildpackage refuses to build without it.
    if has dpkg-query; then
        dpkg-query -W -f '${Status}' build-essential 2>/dev/null | grep -q ' installed$' ||
            need build-essential "build-essential (dpkg-buildpackage asks for it)"
    fi
    has git || need git "git (the release tarball is made from the last commit)"
    has appstreamcli || need appstream "appstreamcli (the AppStream metainfo's check)"
    has python3 || need python3 "python3"
    # The terminal tests make a Latin-1 locale from these sources.
    has localedef && [ -e /usr/share/i18n/locales/it_IT ] ||
        need locales "localedef and the locale sources (an it_IT Latin-1 locale is made)"
}

check_ci() {
    check_test
    has clang++ || need clang "clang++"
    has clang++ && fuzzer_links || need libclang-rt-dev "libFuzzer for clang++ (-fsanitize=fuzzer)"
    has clang-format || need clang-format "clang-format (the format check)"
    has clang-tidy || need clang-tidy "clang-tidy (the clang-tidy check)"
}

case $group in
    play) purpose="build and play TRAMAPAROLE" ;;
    deb) purpose="build the TRAMAPAROLE package" ;;
    web) purpose="build the web edition of TRAMAPAROLE" ;;
    test) purpose="build and test TRAMAPAROLE" ;;
    ci) purpose="run the checks of CI on TRAMAPAROLE" ;;
    *) echo "usage: $0 play|deb|web|test|ci" >&2; exit 2 ;;
esac
check_$group
[ -z "$missing" ] && exit 0

if ! has apt-get; then
    echo "To $purpose, this machine still needs:$what"
    exit 1
fi
# The lists first: a new machine has none, and an old list names versions long gone.
get="apt-get install -y --no-install-recommends$missing"
install="apt-get update && $get"
if [ "$(id -u)" != 0 ]; then
    echo "To $purpose, first install what is missing:"
    if has sudo; then
        echo "  sudo apt-get update && sudo $get"
    else
        echo "  su -c '$install'"
        echo "(su asks for the password of root; or run the part in quotes in a root shell)"
    fi
    exit 1
fi
# apt's own progress is shown as it goes: on a bare machine the lists and the packages
# take from seconds to minutes to come.
echo "Installing:$missing"
echo "  $install"
export DEBIAN_FRONTEND=noninteractive
if ! sh -c "$install"; then
    echo "The install failed (see apt-get's messages above)."
    exit 1
fi
# Say so if the packages did not bring what was looked for.
missing=""
what=""
check_$group
[ -z "$missing" ] && exit 0
echo "Still missing after the install:$what"
exit 1
