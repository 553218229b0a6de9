# Tovira: `make play` to play, `make test` to run every test, `make bench` for the figures.
# Builds go to build/<preset>; the presets are in CMakePresets.json.

JOBS ?= $(shell nproc)
TOVIRA_WERROR ?= OFF
CONFIGURE = cmake --preset $(1) -DTOVIRA_WERROR=$(TOVIRA_WERROR) $(2) >/dev/null
# The release build holds either the game alone (`make play`) or everything.
ONLY_GAME = -DTOVIRA_BUILD_TESTS=OFF -DTOVIRA_BUILD_BENCH=OFF -DTOVIRA_BUILD_SERVER=OFF
EVERYTHING = -DTOVIRA_BUILD_TESTS=ON -DTOVIRA_BUILD_BENCH=ON -DTOVIRA_BUILD_SERVER=ON
PREFIX ?= /usr/local

.PHONY: play test check bench asan fuzz deps build-play build-release build-debug install package clean

deps:
	@tools/install-deps

# Only what building and playing the game need: no server, suites or benchmarks.
build-play:
	@tools/install-deps play
	@$(call CONFIGURE,release,$(ONLY_GAME))
	cmake --build build/release -j $(JOBS) --target tovira

build-release: deps
	@$(call CONFIGURE,release,$(EVERYTHING))
	cmake --build build/release -j $(JOBS)

build-debug: deps
	@$(call CONFIGURE,debug)
	cmake --build build/debug -j $(JOBS)

play: build-play
	build/release/tovira $(ARGS)

# Both programs with their tables, desktop entry, icons, metainfo, man pages and unit, into
# PREFIX (default /usr/local; DESTDIR works too).
install: deps
	@$(call CONFIGURE,release,$(EVERYTHING))
	cmake --build build/release -j $(JOBS) --target tovira tovira-server tovira_desktop_files
	cmake --install build/release --prefix $(PREFIX)

# The .deb and .tar.gz of both programs, in build/release.
package: deps
	@$(call CONFIGURE,release,$(EVERYTHING))
	cmake --build build/release -j $(JOBS) --target tovira tovira-server tovira_desktop_files
	cd build/release && cpack -G "DEB;TGZ"

# The checks that hold the tree's shape: includes follow the layers, the code is formatted.
check: deps
	tools/check-layers
	tools/check-format

test: check build-debug
	tools/with-display ctest --test-dir build/debug --output-on-failure -j $(JOBS)

# One clang build under ASan and UBSan, built once with the fuzz targets, serves both: the whole
# suite (with leak checks) and the libFuzzer targets, each run for FUZZ_SECONDS from its seeds
# (CI runs them briefly).
asan: deps
	@$(call CONFIGURE,asan)
	cmake --build build/asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp ctest --test-dir build/asan -LE window --output-on-failure -j $(JOBS)
	# The GL driver is loaded and unloaded at run time, so its own leaks cannot be told apart.
	ASAN_OPTIONS=detect_leaks=0 tools/with-display ctest --test-dir build/asan -L window --output-on-failure -j $(JOBS)

FUZZ_SECONDS ?= 300
fuzz: deps
	@$(call CONFIGURE,asan)
	cmake --build build/asan -j $(JOBS) --target tovira_fuzz
	tools/run-fuzz build/asan $(FUZZ_SECONDS)

bench: build-release
	TOVIRA_SCREEN=1080x1920 tools/with-display tools/run-bench build/release

clean:
	rm -rf build
