# The two commands of the README: `make run` and `make test`. Each installs what
# is missing, configures with CMake + Ninja and builds.
JOBS ?= $(shell nproc)
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
RELEASE_BUILD ?= build-release
RELEASE_OPTIONS ?=
FUZZ_SECONDS ?= 30
# The desktop font family the suite runs under: dejavu, noto or liberation (a fontconfig file in
# tests/fonts/ names the sans-serif and the monospace), so results do not depend on the machine's.
FONTS ?= dejavu
TEST_FONTS = FONTCONFIG_FILE=$(CURDIR)/tests/fonts/$(FONTS).conf

.PHONY: all deps configure build test run screenshots help-screenshots test-sanitize test-release fuzz bench clean

all: build

deps:
	@bash scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVANE_WERROR=ON

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	@test -f tests/fonts/$(FONTS).conf || { echo "make test: no font family '$(FONTS)' in tests/fonts/"; exit 1; }
	cd $(BUILD) && $(TEST_FONTS) ctest --output-on-failure -j $(JOBS)

# Without a display there is nothing to show the window on: one line says so.
run: build
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
	  echo "make run: no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)"; \
	else $(BUILD)/Korvane/korvane; fi

# The main window, the help window, the notices and the object table rendered offscreen to PNG
# files in $(BUILD)/screenshots/, for review.
screenshots: configure
	@bash scripts/screenshots $(BUILD)

# The help pages' screenshots, rendered offscreen in every language and encoded as HEIC into
# Assets/HelpScreenshots/ (compiled into the program; commit them after a look).
help-screenshots: configure
	@bash scripts/help-screenshots $(BUILD)

# Core modules under AddressSanitizer and UndefinedBehaviorSanitizer, built with clang.
test-sanitize: deps
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DKORVANE_CORE_ONLY=ON -DKORVANE_SANITIZE=ON -DKORVANE_BENCH=OFF -DKORVANE_WERROR=ON
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(TEST_FONTS) ctest --output-on-failure -j $(JOBS)

# Each fuzz target runs briefly on its seed corpus under ASan + UBSan.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKORVANE_CORE_ONLY=ON -DKORVANE_FUZZ=ON -DKORVANE_BENCH=OFF -DKORVANE_WERROR=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	bash scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

# What a packager builds (the Release type, fully optimised), with warnings as errors so that a
# compiler's warning that only full optimisation brings out is seen here before a user meets it;
# then the suite runs on it. RELEASE_OPTIONS=-DKORVANE_CORE_ONLY=ON keeps to the core modules.
test-release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_WERROR=ON $(RELEASE_OPTIONS)
	cmake --build $(RELEASE_BUILD) -j $(JOBS)
	cd $(RELEASE_BUILD) && $(TEST_FONTS) ctest --output-on-failure -j $(JOBS)

bench: build
	bash scripts/run-bench $(BUILD)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD)
