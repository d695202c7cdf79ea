# The two commands of the README: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: all deps play test asan-test build-dev build-release build-game build-asan format check clean

all: build-dev

deps:
	@scripts/install-deps

build-dev: deps
	@cmake --preset dev >/dev/null
	@cmake --build --preset dev -j $(JOBS)

build-release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

# The game alone: playing needs neither the tests nor the benchmarks.
build-game: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS) --target sinkhole

build-asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

## play: install, build and play in a window (headless autopilot when there is no display)
play: build-game
	./build/release/src/app/sinkhole play $(ARGS)

## test: install, build and run every test
test: build-dev
	ctest --preset dev -j $(JOBS)

## asan-test: the unit, behaviour and end-to-end tests under address and undefined-behaviour sanitizers
asan-test: build-asan
	ctest --preset asan -j $(JOBS)

## check: validate the shipped content
check: build-dev
	./build/dev/src/app/sinkhole check

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
