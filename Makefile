# Thin driver over CMake.
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps test play clean

all: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS) >/dev/null
	cmake --build build -j $(JOBS)

deps:
	@sh scripts/deps.sh

# Tests run twice: optimised, and under AddressSanitizer and UndefinedBehaviorSanitizer.
test: all
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DTP_SANITIZE=ON $(CMAKE_ARGS) >/dev/null
	cmake --build build/asan -j $(JOBS)
	cd build && ctest -j $(JOBS) --output-on-failure
	cd build/asan && ctest -j $(JOBS) --output-on-failure

play: all
	@sh scripts/play.sh "$(CURDIR)/build/tramaparole" "$(CURDIR)/data"

clean:
	rm -rf build
