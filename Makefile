# Thin driver over CMake.
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
# The package's maintainer, "Name <address>" (kept in the build tree's cache).
MAINTAINER ?=

# The tree that play, deb and test share. Made by play or deb it leaves the tests out,
# so playing needs none of their tools; test switches them on.
CONFIGURE = cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	$(if $(wildcard build/CMakeCache.txt),,-DBUILD_TESTING=OFF) \
	$(if $(MAINTAINER),"-DTP_MAINTAINER=$(MAINTAINER)") $(CMAKE_ARGS)
# Quietly: the output is shown only when a step fails.
QUIET = >build/make.log 2>&1 || { cat build/make.log; exit 1; }

.PHONY: all test check play deb dist web web-play bare-test clean

all:
	@sh scripts/deps.sh play
	$(CONFIGURE) >/dev/null
	cmake --build build -j $(JOBS)

# Tests run twice, at the same time: optimised, and under AddressSanitizer and
# UndefinedBehaviorSanitizer. The web edition is built first: the optimised run plays it
# in Chromium.
test:
	@sh scripts/deps.sh test
	@$(MAKE) --no-print-directory web
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTP_WERROR=ON \
		$(CMAKE_ARGS) >/dev/null
	cmake --build build -j $(JOBS)
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTP_SANITIZE=ON -DBUILD_TESTING=ON -DTP_WERROR=ON \
		$(CMAKE_ARGS) >/dev/null
	cmake --build build/asan -j $(JOBS)
	@echo "Testing both trees at once: the optimised one here, the sanitizer one in build/asan/ctest.log"
	@(cd build/asan && ctest -j $(JOBS) --output-on-failure >ctest.log 2>&1) & asan=$$!; \
	(cd build && ctest -j $(JOBS) --output-on-failure); opt=$$?; \
	wait $$asan; asan=$$?; \
	echo "The sanitizer tree (build/asan):"; cat build/asan/ctest.log; \
	for t in build:$$opt build/asan:$$asan; do [ $${t#*:} -eq 0 ] || { \
		echo "Failed in $${t%:*}:"; sed 's/^[0-9]*:/  /' $${t%:*}/Testing/Temporary/LastTestsFailed.log; }; done; \
	[ $$opt -eq 0 ] && [ $$asan -eq 0 ]

# The quick loop while working: the optimised build, its unit and screen tests (label
# check: no terminal, no sanitizers), the format, and clang-tidy on what changed against
# main. `make test` is what CI runs.
check:
	@sh scripts/deps.sh test
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DTP_WERROR=ON \
		$(CMAKE_ARGS) >/dev/null
	cmake --build build -j $(JOBS)
	cd build && ctest -j $(JOBS) -L check --output-on-failure
	@sh scripts/check_format.sh
	@sh scripts/check_tidy.sh --changed

play:
	@sh scripts/deps.sh play
	@mkdir -p build
	@{ $(CONFIGURE) && cmake --build build -j $(JOBS) --target tramaparole; } $(QUIET)
	@sh build/play

# The package's dates are the last commit's (in a tarball, that of its files), and its
# modes those of umask 022 whatever the builder's, so that the same source makes the same
# package wherever it is built.
deb: export SOURCE_DATE_EPOCH ?= $(if $(wildcard .git),$(shell git log -1 --format=%ct),$(shell stat -c %Y NEWS))
deb:
	@sh scripts/deps.sh deb
	@mkdir -p build
	@{ umask 022 && $(CONFIGURE) && cmake --build build -j $(JOBS) && cd build && cpack -G DEB; } $(QUIET)
	@ls build/tramaparole_*.deb
	@grep -q '^TP_MAINTAINER:STRING=.' build/CMakeCache.txt || \
		echo 'No maintainer given: lintian reports the Maintainer field (malformed-contact)' \
		'and the changelog signature until one is (make deb MAINTAINER="Name <address>").'

# The release tarball from the last commit, build/tramaparole-VERSION.tar.gz, the same
# bytes each time; its SHA-256 is printed.
dist:
	@sh scripts/dist.sh build

# The web edition: the page in build/web/, compiled with Emscripten. Debian's emscripten
# finds its JavaScript modules only through NODE_PATH.
NODE_MODULES = $(firstword $(wildcard /usr/share/nodejs /usr/lib/nodejs))
WEB_ENV = $(if $(NODE_PATH),,$(if $(NODE_MODULES),NODE_PATH=$(NODE_MODULES)))
WEB_PORT ?= 8041
web:
	@sh scripts/deps.sh web
	@mkdir -p build
	@{ $(WEB_ENV) emcmake cmake -S web -B build/web-cmake -DTP_WEB_OUT=$(CURDIR)/build/web && \
		$(WEB_ENV) cmake --build build/web-cmake -j $(JOBS); } >build/web.log 2>&1 || \
		{ cat build/web.log; exit 1; }
	@echo "The page is in build/web/"

# The page on this machine, at a port of its own: the browser keeps the game's files
# for each address.
web-play: web
	@python3 web/serve.py build/web $(WEB_PORT)

# The README's two commands on a bare Debian in a chroot (root, debootstrap, some minutes).
bare-test:
	python3 tests/bare_machine.py

clean:
	rm -rf build
