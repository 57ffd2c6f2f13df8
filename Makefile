# Front door. `make run` and `make test` install any missing Debian packages first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
TOOL := $(BUILD_DIR)/bin/vrdisptest

.PHONY: all deps configure build build-tool run test windows windows-check clean format format-check

all: build

deps:
	@bash scripts/install-deps.sh

# The configure step's own lines show where a first run is (checks, packages found, generating).
configure: deps
	@cmake --preset $(PRESET)

# Everything: the tool, its driver, tests and benchmarks.
build: configure
	@cmake --build --preset $(PRESET)

# Only what a run needs: the tool, the driver it loads and the shaders it links.
build-tool: configure
	@cmake --build --preset $(PRESET) --target vrdisptest

# The main job on the simulated headset: the triangle present test on display 0, mode 0, event-paced.
# Type 2/1 (off/on), 3/4 (blank/unblank) and q to quit, each followed by Enter; Ctrl-C acts like q.
run: build-tool
	$(TOOL) -present_test 0 0 1 0

test: build
	ctest --preset $(PRESET)

# The Windows build, cross-compiled with MinGW-w64: build/windows/bin/vrdisptest.exe, and the
# simulated driver (only for testing) apart from it in build/windows/simulated-driver/zvapi64.dll.
# Its packages (MinGW-w64, Wine, Xvfb) come from their own install script.
windows:
	@bash scripts/install-windows-deps.sh
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows

# The console cases under Wine, against the same expected output as the Linux end-to-end tests, and
# the render check: the renderers on Wine's Direct3D 12 against the software GPU (Linux build's
# render-compare).
windows-check: windows deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default --target render-compare
	@bash scripts/check-windows.sh build/windows build/default

# The committed .clang-format over every C++ source: `format` rewrites, `format-check` only reports.
format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check:
	clang-format --dry-run -Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
