# The two commands of the README: `make run` and `make test`. Both set up the machine first.
SHELL := /bin/bash
# A virtual screen of its own (Xvfb picks a free display number; it never resets between tests).
XVFB := tools/with-xvfb.sh -screen 0 1920x1080x24 --
JOBS ?= $(shell nproc)
# The tests run in the project's own environment whatever the caller's: the build folder's Wine
# prefixes, screens of their own, the system's libraries (a WINEPREFIX of the caller's would take
# the saver's settings and the monitors of other tests).
OWN_ENV := env -u WINEPREFIX -u DISPLAY -u LD_LIBRARY_PATH
# More arguments for ctest, e.g. CTEST_ARGS='-R settings' (one part of a suite).
CTEST_ARGS ?=

.PHONY: all setup configure-release configure build build-checked test test-native test-fuzz test-win test-linux \
	test-release run run-linux run-wayland dist soak fuzz night clean

all: build

setup:
	@tools/setup.sh

# The trees that the release is built from, and then the trees that only the tests use.
configure-release: setup
	cmake --preset native >/dev/null
	cmake --preset win64 >/dev/null
	cmake --preset win32 >/dev/null

configure: configure-release
	cmake --preset native-sanitized >/dev/null
	cmake --preset fuzz >/dev/null

build: configure
	cmake --build --preset native -j $(JOBS)
	cmake --build --preset win64 -j $(JOBS)
	cmake --build --preset win32 -j $(JOBS)

# What the tests check beyond the plain build: the native code under the sanitizers, and the fuzz
# targets.
build-checked: configure
	cmake --build --preset native-sanitized -j $(JOBS)
	cmake --build --preset fuzz -j $(JOBS)

# The native suite once, under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
# Every report fails the run, also one of a program that a test started and whose status nobody
# reads: the sanitizers write reports into SANITIZER_REPORTS (the test preset's log_path), which
# must be empty afterwards (tools/sanitized-run.sh). The package is the plain build's (the one that ships), and so are how
# fast the display mode ends (label timing: a sanitized program is slower) and the nights (the
# sanitizers' quarantine holds freed memory back, which a night would take for a leak).
SANITIZER_REPORTS := build/native-sanitized/sanitizer-reports
test-native:
	$(OWN_ENV) tools/sanitized-run.sh $(SANITIZER_REPORTS) -- \
		ctest --preset native-sanitized -j $(JOBS) -LE 'package|night' $(CTEST_ARGS)
	$(OWN_ENV) ctest --preset native -j $(JOBS) -L 'package|timing|night'

# Each fuzz target over its seeds in fuzz/corpus and five seconds more (tools/fuzz-run.sh).
test-fuzz:
	$(OWN_ENV) ctest --preset fuzz -j $(JOBS)

test-win:
	$(OWN_ENV) $(XVFB) ctest --preset win64 -j $(JOBS) $(CTEST_ARGS)

# The Linux front ends alone: their native tests, virtual screens, the daemon, headless
# compositors and the package (test-native runs them too).
test-linux:
	$(OWN_ENV) ctest --preset native -j $(JOBS) -L 'x11|linux|wayland'

# The release files: the same bytes from a second build elsewhere, checksums, version records,
# and a signed release with a throwaway certificate.
test-release: build
	$(OWN_ENV) JOBS=$(JOBS) tools/test-dist.sh
	$(OWN_ENV) $(XVFB) tools/test-signing.sh

# Every build and every suite (tools/test-all.sh): the builds one after another, each suite as
# soon as its build is there, beside the builds after it; each tree builds only what runs from it.
test: configure
	@JOBS=$(JOBS) tools/test-all.sh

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

# The Wayland front end in a window on your Wayland desktop (on a headless sway with two outputs,
# with screenshots, when there is none).
run-wayland: setup
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS) --target zephirol-wayland
	tools/run-wayland.sh build/native

# make dist [DIST=folder] [SIGN_PFX=cert.pfx SIGN_PASSWORD_FILE=password.txt [SIGN_TIMESTAMP_URL=url]]
# (the README's "Signing a release"; make passes the SIGN_ variables on in the environment).
# It builds only what the release holds: the savers and the Linux programs with their manual
# pages (the tests' programs are no part of it).
DIST ?= dist
dist: configure-release
	cmake --build --preset win64 -j $(JOBS) --target Zephirol
	cmake --build --preset win32 -j $(JOBS) --target Zephirol
	cmake --build --preset native -j $(JOBS) --target zephirol zephirol_man_page zephirol-wayland \
		zephirol-wayland_man_page
	tools/make-dist.sh "$(DIST)"

# Ten minutes of the full-screen saver with 50 balls at 1920 x 1080 under Wine (not part of `test`).
SOAK_SECONDS ?= 600
soak: setup
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j $(JOBS) --target Zephirol SaverSoak
	$(XVFB) tools/wine-run.sh build/win64/e2e/SaverSoak.exe $(SOAK_SECONDS) 10 50

# make fuzz [FUZZ_SECONDS=N]: every fuzz target for N seconds (default 300), two at a time; a crash
# leaves its input in build/fuzz/fuzz/runs/NAME/ and fails.
FUZZ_SECONDS ?= 300
fuzz: setup
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS)
	ZEPHIROL_FUZZ_SECONDS=$(FUZZ_SECONDS) ctest --preset fuzz -j $(JOBS) --timeout $$(( $(FUZZ_SECONDS) + 600 ))

# A night in minutes (tools/night/night.sh): each program through display changes, exposures,
# locks and the like for NIGHT_SECONDS, what it holds sampled and judged flat or not. `make test`
# runs a short night of each (a minute).
NIGHT_SECONDS ?= 3600
NIGHT_PROGRAMS ?= saver layouts x11 wayland
night: setup
	cmake --preset native >/dev/null
	cmake --build --preset native -j $(JOBS) --target zephirol hack_night zephirol-wayland wayland_night
	cmake --preset win64 >/dev/null
	cmake --build --preset win64 -j $(JOBS) --target Zephirol SaverNight LayoutNight
	tools/night/night.sh $(NIGHT_SECONDS) $(NIGHT_PROGRAMS)

clean:
	rm -rf build dist
