# make run · make test · make deps · make build · make bench · make release
SHELL := /bin/bash
NATIVE_BUILD := build/native
CMAKE_FLAGS := -G Ninja -DTARVO_DIST_DIR=$(CURDIR)/dist
# The shop service the built till talks to (TARVO_API_BASE). run, test and bench build for the
# local stand-in they start; every other build must name it, so that no till built here talks
# to this machine by accident.
STANDIN_API_BASE := http://localhost:3333
run test bench: export TARVO_API_BASE ?= $(STANDIN_API_BASE)

# A release (make release): the interface for the service's HTTPS address, the executable with
# the deployment settings TARVO_DEPLOYMENT (release server and its public key), packaged and
# signed with the minisign secret key TARVO_RELEASE_KEY; TARVO_RELEASE_NOTES and
# TARVO_RELEASE_CHANNEL (staging) are optional.
RELEASE_BUILD := build/release
TARVO_VERSION = $(shell python3 -c 'import json; print(json.load(open("native/app.conf.json"))["identity"]["version"])')
# The build's identifier the Updates page shows: the commit it was built from.
TARVO_BUILD_ID = $(shell git rev-parse --short HEAD 2>/dev/null || echo dev)
# A release for the test shops (TARVO_RELEASE_CHANNEL=staging) says so on its Updates page.
TARVO_RELEASE_CHANNEL ?=
# The interface reads the release history beside the manifest the updater reads.
TARVO_RELEASE_FOLDER = $(shell python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["updater_endpoint"].rsplit("/", 1)[0])' "$(TARVO_DEPLOYMENT)")
ifneq ($(filter release,$(MAKECMDGOALS)),)
  ifeq ($(filter https://%,$(TARVO_API_BASE)),)
    $(error make release: TARVO_API_BASE must name the shop service's HTTPS address)
  endif
  ifeq ($(wildcard $(TARVO_DEPLOYMENT)),)
    $(error make release: TARVO_DEPLOYMENT must name the deployment settings file)
  endif
  ifeq ($(wildcard $(TARVO_RELEASE_KEY)),)
    $(error make release: TARVO_RELEASE_KEY must name the minisign secret key file)
  endif
endif

.PHONY: deps build interface native run test bench release clean

deps:
	tools/deps.sh

interface:
	@[[ -n "$(TARVO_API_BASE)" ]] || { echo "make: name the shop service's address: TARVO_API_BASE=https://… (make run, test and bench use the local stand-in)" >&2; exit 2; }
	VITE_TARVO_BUILD_ID=$(TARVO_BUILD_ID) VITE_TARVO_API_BASE=$(TARVO_API_BASE) npm run build

# Development builds trust the signing key made on this machine for the stand-in's release folder.
DEV_DEPLOYMENT := $(CURDIR)/build/dev-release/deployment.json

native: interface
	tools/dev-release.sh deployment
	cmake -S native -B $(NATIVE_BUILD) $(CMAKE_FLAGS) -DTARVO_DEPLOYMENT=$(DEV_DEPLOYMENT)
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

release: deps
	VITE_TARVO_BUILD_ID=$(TARVO_BUILD_ID) VITE_TARVO_RELEASE_CHANNEL=$(TARVO_RELEASE_CHANNEL) \
	  VITE_TARVO_API_BASE=$(TARVO_API_BASE) VITE_TARVO_RELEASE_FOLDER=$(TARVO_RELEASE_FOLDER) npm run build -- --outDir $(CURDIR)/$(RELEASE_BUILD)/dist
	cmake -S native -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVO_BUILD_TESTS=OFF \
	  -DTARVO_DIST_DIR=$(CURDIR)/$(RELEASE_BUILD)/dist -DTARVO_DEPLOYMENT=$(abspath $(TARVO_DEPLOYMENT))
	cmake --build $(RELEASE_BUILD) --target tarvo
	tools/package-release.sh --executable $(RELEASE_BUILD)/src/tarvo --version "$(TARVO_VERSION)" \
	  --deployment "$(TARVO_DEPLOYMENT)" --key "$(TARVO_RELEASE_KEY)" --out $(RELEASE_BUILD)/out \
	  --notes "$(TARVO_RELEASE_NOTES)"

clean:
	rm -rf build dist
