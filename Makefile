# Front door. `make run` and `make test` install any missing Debian packages first.
PRESET ?= default
BUILD_DIR := build/$(PRESET)
TOOL := $(BUILD_DIR)/bin/vrdisptest

.PHONY: all deps configure build run test clean format

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET)

# The main job on the simulated headset: the triangle present test on display 0, mode 0, event-paced.
# Type 2/1 (off/on), 3/4 (blank/unblank) and q to quit, each followed by Enter.
run: build
	$(TOOL) -present_test 0 0 1 0

test: build
	ctest --preset $(PRESET)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
