# Two commands do everything: `make run` and `make test`.
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX  ?= /usr/local
CMAKE   ?= cmake
CTEST   ?= ctest
GEN     := -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
FUZZ_SECONDS ?= 60
FUZZ_CXX     ?= clang++

.PHONY: all release debug asan run run-plugedit test test-debug test-asan fuzz bench install clean \
        windows test-windows dist-windows web test-web

all: release

release:
	$(CMAKE) -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF $(GEN) >/dev/null
	$(CMAKE) --build build/release -j $(JOBS)

debug:
	$(CMAKE) -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON $(GEN) >/dev/null
	$(CMAKE) --build build/debug -j $(JOBS)

asan:
	$(CMAKE) -S . -B build/asan -DCMAKE_BUILD_TYPE=Debug -DWERROR=ON -DSANITIZE=ON $(GEN) >/dev/null
	$(CMAKE) --build build/asan -j $(JOBS)

run: release
	./build/release/modgen/modgen $(ARGS)

run-plugedit: release
	./build/release/plugedit/plugedit

test-debug: debug
	cd build/debug && $(CTEST) --output-on-failure -j $(JOBS)

test-asan: asan
	cd build/asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 $(CTEST) --output-on-failure -j $(JOBS)

test: test-debug test-asan

# libFuzzer targets (clang, ASan, UBSan) in build/fuzz, each run FUZZ_SECONDS.
fuzz:
	$(CMAKE) -S . -B build/fuzz -DFUZZ=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE= \
	  -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) $(GEN) >/dev/null
	$(CMAKE) --build build/fuzz --target fuzzers -j $(JOBS)
	fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

# Benchmarks of the release binaries (bench/bench.py): prints one table.
BENCH_ARGS ?=
bench: release
	python3 bench/bench.py --bin-dir build/release $(BENCH_ARGS)

install: release
	$(CMAKE) --install build/release --prefix $(PREFIX)

# Native Windows programs, cross-built with MinGW-w64 into build/windows,
# and their tests under wine in a private prefix (tests/windows/run.sh; the
# end-to-end part drives the native iupsim of the release build).
WINDOWS_CMAKE = $(CMAKE) -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	  -DCMAKE_BUILD_TYPE=Release -DWERROR=ON $(GEN)
windows:
	$(WINDOWS_CMAKE) >/dev/null
	$(CMAKE) --build build/windows -j $(JOBS) --target modgen plugedit codeplug

test-windows: release
	$(WINDOWS_CMAKE) >/dev/null
	$(CMAKE) --build build/windows -j $(JOBS)
	bash tests/windows/run.sh build/windows $(JOBS)

dist-windows: windows
	bash tools/dist-windows.sh build/windows

# The code-plug page build/web/syntorx.html: codeplug's core built by
# Debian's emscripten (emcmake: CMake with em++ as the compiler), and its
# tests in headless chromium (web/tests, node's test runner), which compare
# its saves with the release build's codeplug. Emscripten's tools need
# Debian's node modules (acorn) when node is another.
web:
	@command -v emcmake >/dev/null || { echo "web: emcmake not found (apt-get install emscripten)" >&2; exit 1; }
	NODE_PATH=$${NODE_PATH:-/usr/share/nodejs} emcmake $(CMAKE) -S . -B build/web -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DWERROR=ON -DBUILD_TESTING=OFF $(GEN) >/dev/null
	NODE_PATH=$${NODE_PATH:-/usr/share/nodejs} $(CMAKE) --build build/web -j $(JOBS)
	@echo "web: build/web/syntorx.html ($$(stat -c %s build/web/syntorx.html) bytes)"

test-web: web release
	cd web && { [ -d node_modules/puppeteer-core ] || npm ci --no-audit --no-fund; } && node --test tests/

clean:
	rm -rf build
