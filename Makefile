# The two commands of the README: `make run` and `make test`. Both set up the machine first.
SHELL := /bin/bash
# A virtual screen of its own (Xvfb picks a free display number; it never resets between tests).
XVFB := tools/with-xvfb.sh -screen 0 1920x1080x24 --
JOBS ?= $(shell nproc)

.PHONY: all setup configure build test test-native test-win test-linux test-release run run-linux \
	dist soak night clean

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

# The Linux display mode alone: its native tests, virtual screens, the daemon and the package
# (test-native runs them too).
test-linux:
	ctest --preset native -j $(JOBS) -L 'x11|linux'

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

# The Linux display mode in a window of its own (on a virtual screen, with screenshots, when
# there is no display).
run-linux: setup
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS) --target zephirol
	tools/run-hack.sh build/native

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

# A night in minutes (tools/night/night.sh): each program through display changes, exposures,
# locks and the like for NIGHT_SECONDS, what it holds sampled and judged flat or not. `make test`
# runs a short night of each (a minute).
NIGHT_SECONDS ?= 3600
NIGHT_PROGRAMS ?= saver layouts x11
night: setup
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS) --target zephirol hack_night
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j $(JOBS) --target Zephirol SaverNight LayoutNight
	tools/night/night.sh $(NIGHT_SECONDS) $(NIGHT_PROGRAMS)

clean:
	rm -rf build dist
