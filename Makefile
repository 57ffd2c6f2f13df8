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

# The main job on the simulated headset.
run: build
	$(TOOL) -enum_disp

test: build
	ctest --preset $(PRESET)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
