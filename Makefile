# The two commands of the README: `make run` and `make test`. Both set up the machine first.
SHELL := /bin/bash
XVFB := xvfb-run -a -s "-screen 0 1920x1080x24"
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test test-native test-win test-release run dist soak clean

all: build

setup:
	@tools/setup.sh

configure: setup
	cmake --preset native >/dev/null
	cmake --preset win64 >/dev/null
	cmake --preset win32 >/dev/null

build: configure
	cmake --build --preset native -j $(JOBS)
	cmake --build --preset win64 -j $(JOBS)
	cmake --build --preset win32 -j $(JOBS)

test-native:
	ctest --preset native -j $(JOBS)

test-win:
	$(XVFB) ctest --preset win64 -j $(JOBS)

# The release files: the same bytes from a second build elsewhere, checksums, version records,
# and a signed release with a throwaway certificate.
test-release: build
	JOBS=$(JOBS) tools/test-dist.sh
	$(XVFB) tools/test-signing.sh

test: build
	$(MAKE) --no-print-directory test-native
	$(MAKE) --no-print-directory test-win
	$(MAKE) --no-print-directory test-release

run: setup
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j $(JOBS) --target Zephirol
	tools/run-saver.sh build/win64

# make dist [DIST=folder] [SIGN_PFX=cert.pfx SIGN_PASSWORD_FILE=password.txt [SIGN_TIMESTAMP_URL=url]]
# (the README's "Signing a release"; make passes the SIGN_ variables on in the environment).
DIST ?= dist
dist: build
	tools/make-dist.sh "$(DIST)"

# Ten minutes of the full-screen saver with 50 balls at 1920 x 1080 under Wine (not part of `test`).
SOAK_SECONDS ?= 600
soak: setup
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j $(JOBS) --target Zephirol SaverSoak
	$(XVFB) tools/wine-run.sh build/win64/e2e/SaverSoak.exe $(SOAK_SECONDS) 10 50

clean:
	rm -rf build dist
