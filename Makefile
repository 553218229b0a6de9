# Tovira: `make play` to play, `make test` to run every test, `make bench` for the figures.
# Builds go to build/<preset>; the presets are in CMakePresets.json.

JOBS ?= $(shell nproc)
TOVIRA_WERROR ?= OFF
CONFIGURE = cmake --preset $(1) -DTOVIRA_WERROR=$(TOVIRA_WERROR) >/dev/null

.PHONY: play test check bench asan fuzz deps build-release build-debug clean

deps:
	@tools/install-deps

build-release: deps
	@$(call CONFIGURE,release)
	cmake --build build/release -j $(JOBS)

build-debug: deps
	@$(call CONFIGURE,debug)
	cmake --build build/debug -j $(JOBS)

play: build-release
	build/release/tovira $(ARGS)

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
