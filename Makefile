# The two commands of the README: `make play` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

.PHONY: all deps play test asan-test build-dev build-release build-game build-asan format check clean \
        web-deps web serve-web web-test web-browser-test web-bench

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

## web: build/web/ with emscripten: the node runner sinkhole-run.js, the packed content, the page
# The libraries (Debian's sources built with emcc) are built once into a cache outside the checkout;
# see scripts/build-web-deps and docs/web.md.
WEB_ENV = NODE_PATH=/usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web-deps:
	@scripts/install-deps web
	@scripts/build-web-deps >/dev/null

web: web-deps
	@SINKHOLE_WEB_DEPS="$$(scripts/build-web-deps --prefix)" $(WEB_ENV) cmake --preset web >/dev/null
	@$(WEB_ENV) cmake --build --preset web -j $(JOBS)

## serve-web: serve build/web/ on localhost (PORT, default 8000) to play the page in a browser
PORT ?= 8000
serve-web: web
	@echo "Sinkhole in a browser: http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	@python3 -m http.server $(PORT) --bind 127.0.0.1 --directory build/web

## web-test: the wasm runner plays levels 1-8 as the native level table says, reports compared with
## native; then the page in headless chromium (web-browser-test)
web-test: web build-dev
	scripts/web-level-table --native build/dev/src/app/sinkhole --require-equal
	/usr/bin/python3 tests/web/browser_test.py build/web build/dev/src/app/sinkhole

## web-browser-test: the page in headless chromium over the DevTools protocol (tests/web/browser_test.py)
web-browser-test: web build-dev
	/usr/bin/python3 tests/web/browser_test.py build/web build/dev/src/app/sinkhole

## web-bench: x real time per level, the wasm runner beside the native one; the page's frames per
## second in headless chromium on level 8 and its download size (gzip)
web-bench: web build-release
	scripts/web-bench --native build/release/src/app/sinkhole
	/usr/bin/python3 bench/web/page_bench.py build/web

format:
	@find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
