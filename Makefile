# make run · make test · make deps · make build · make bench
SHELL := /bin/bash
NATIVE_BUILD := build/native
CMAKE_FLAGS := -G Ninja -DTARVO_DIST_DIR=$(CURDIR)/dist
# The remote service the built till talks to; by default the local stand-in that `make run` starts.
TARVO_API_BASE ?= http://localhost:3333

.PHONY: deps build interface native run test bench clean

deps:
	tools/deps.sh

interface:
	VITE_TARVO_API_BASE=$(TARVO_API_BASE) npm run build

native: interface
	cmake -S native -B $(NATIVE_BUILD) $(CMAKE_FLAGS)
	cmake --build $(NATIVE_BUILD)

build: deps
	$(MAKE) native

run: build
	tools/run-till.sh

test: build
	tools/run-tests.sh

bench: deps interface
	cmake -S native -B build/bench $(CMAKE_FLAGS) -DTARVO_BUILD_BENCH=ON -DTARVO_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build build/bench
	bench/run.sh build/bench

clean:
	rm -rf build dist
