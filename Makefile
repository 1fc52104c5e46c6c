# One-command set-up on a fresh Debian 12 or 13 machine (as root, or through sudo where it is installed);
# each target installs only the package set it needs (scripts/install-deps.sh):
#   make run        builds and starts the program
#   make test       builds and passes every test, then runs the unit and
#                   integration tests again under AddressSanitizer and
#                   UndefinedBehaviorSanitizer
#   make package    builds the Debian package build-package/kvarlet_<version>_amd64.deb
#   make package-arm64  the same for arm64 (Raspberry Pi OS), cross-built
#   make resources  remakes the generated resources under resources/
#   make web        builds the browser edition, build-web/kvarlet.html and build-web/site/
#   make windows    builds for 32-bit Windows with MinGW-w64 in build-windows/
#   make bench-web  measures it beside a hand-written page in the browsers
BUILD ?= build
ASAN_BUILD ?= build-asan
CORE_BUILD ?= build-core
PACKAGE_BUILD ?= build-package
TOOLS_BUILD ?= build-tools
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: windows web test-web bench-web deps deps-test build run test test-main test-core test-asan test-cross test-debian13 test-debian12 package package-arm64 resources bench fuzz install clean

deps:
	bash scripts/install-deps.sh run

deps-test:
	bash scripts/install-deps.sh run test

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=OFF
	cmake --build $(BUILD) --target kvarlet -j $(JOBS)

run: build
	$(BUILD)/kvarlet

# Every suite runs even when one before it failed, so one run shows them all;
# the failed tests are named at the end with the last lines of their output
# (each suite's whole log is kept in $(TEST_LOGS)/).
TEST_LOGS ?= build-logs
# Where the session has no runtime folder (CI, a chroot, su), Qt makes
# /tmp/runtime-USER for the test programs it starts and leaves it there:
# the tests get the build's own, as a desktop session gives its own.
ifeq ($(XDG_RUNTIME_DIR),)
test test-main test-core test-asan test-cross test-web: export XDG_RUNTIME_DIR = $(abspath $(BUILD))/runtime
endif
RUNTIME_DIR = @mkdir -p -m 700 "$$XDG_RUNTIME_DIR"
JUNIT = ctest-junit.xml
CTEST = ctest --output-on-failure -j $(JOBS) --output-junit $(JUNIT)
test: deps-test
	@rm -rf $(TEST_LOGS) $(BUILD)/$(JUNIT) $(BUILD)/e2e-$(JUNIT) $(CORE_BUILD)/$(JUNIT) $(ASAN_BUILD)/$(JUNIT); mkdir -p $(TEST_LOGS); \
	failed=""; \
	for suite in test-main test-core test-asan test-cross test-web; do \
		echo "== make $$suite"; \
		{ $(MAKE) $$suite; echo $$? >$(TEST_LOGS)/$$suite.status; } 2>&1 | tee $(TEST_LOGS)/$$suite.log; \
		[ "$$(cat $(TEST_LOGS)/$$suite.status)" = 0 ] || failed="$$failed $$suite"; \
	done; \
	if [ -n "$$failed" ]; then \
		python3 scripts/test-summary.py $(TEST_LOGS) $$failed \
			--junit $(BUILD)/$(JUNIT) $(BUILD)/e2e-$(JUNIT) $(CORE_BUILD)/$(JUNIT) $(ASAN_BUILD)/$(JUNIT) >&2; \
		echo "make test: FAILED:$$failed" >&2; exit 1; \
	fi; \
	echo "make test: every suite passed"

# The tests of the full build in $(BUILD)/ (part of make test). The
# end-to-end tests run one at a time anyway; they run last and verbosely, so
# that each session or step they start shows as it starts.
test-main: deps-test
	$(RUNTIME_DIR)
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && { $(CTEST) -LE e2e; rest=$$?; \
		ctest --output-junit e2e-$(JUNIT) -V -L e2e; e2e=$$?; [ $$rest = 0 ] && [ $$e2e = 0 ]; }

# The core alone, configured without Qt: nothing of it may need Qt.
test-core:
	cmake -S . -B $(CORE_BUILD) $(CMAKE_FLAGS) -DKVARLET_GUI=OFF -DKVARLET_TESTS=ON
	cmake --build $(CORE_BUILD) -j $(JOBS)
	cd $(CORE_BUILD) && $(CTEST)

test-asan: deps-test
	$(RUNTIME_DIR)
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=ON -DKVARLET_SANITIZE=ON
	cmake --build $(ASAN_BUILD) --target kv_core kv_core_portable_u128 kv_gui kv_sound kv_raster kv_web_canvas kv_layer_qt kv_layer_web -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		$(CTEST) -L 'unit|integration'

# The core's tests built for AArch64 Linux (run under qemu-user) and for
# WebAssembly (run under node), where long double is not the 80-bit format:
# the same results as on x86-64; and for 32-bit Windows, run under Wine,
# with the Windows build's own tests (part of make test; about 3 minutes on
# two cores once the packages are in).
test-cross:
	$(RUNTIME_DIR)
	bash scripts/install-deps.sh cross windows
	JOBS=$(JOBS) HOST_BUILD=$(BUILD) bash scripts/test-cross.sh

# make test on a minimal Debian 13 or 12 in a chroot made with debootstrap
# (kept in build-debian13/ or build-debian12/), on a clone of the committed
# HEAD; needs root.
test-debian13:
	bash scripts/test-chroot.sh trixie

test-debian12:
	bash scripts/test-chroot.sh bookworm

package:
	bash scripts/install-deps.sh run package
	JOBS=$(JOBS) bash scripts/build-package.sh $(PACKAGE_BUILD)

# The same for Debian arm64 (Raspberry Pi OS), cross-built on Debian's
# multiarch arm64 libraries: build-package-arm64/kvarlet_<version>_arm64.deb.
package-arm64:
	bash scripts/install-deps.sh arm64
	JOBS=$(JOBS) bash scripts/build-package.sh $(PACKAGE_BUILD)-arm64 arm64

# The pictures and icons, the ship, the spoken commentary and the fonts; each tool
# gives the same bytes from the same packages, so an unchanged source
# leaves the tree unchanged. (docs/ pictures: tools/screenshots.sh.)
resources:
	bash scripts/install-deps.sh run resources
	cmake -S . -B $(TOOLS_BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=OFF -DKVARLET_TOOLS=ON
	cmake --build $(TOOLS_BUILD) --target make_pictures -j $(JOBS)
	QT_QPA_PLATFORM=offscreen $(TOOLS_BUILD)/tools/make_pictures .
	python3 tools/boat/make_boat.py resources/pictures/boat.wmf
	/usr/bin/python3 tools/fonts/make_fonts.py resources/fonts    # Debian's fontTools
	sh tools/commentary/make_commentary.sh resources/sound/SND_KOMENT.wav

# The browser edition: one self-contained page, and the site for a web server
# (build-web/site/). Its pictures are decoded by
# the desktop build's kv_predecode, as the desktop's are. NODE_PATH: Debian's
# emscripten finds its JavaScript tools (acorn) there under any node.
WEB_BUILD ?= build-web
web:
	bash scripts/install-deps.sh run web
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target kv_predecode -j $(JOBS)
	cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKVARLET_TESTS=OFF \
		-DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
		-DKVARLET_PREDECODE=$(abspath $(BUILD))/resources/kv_predecode
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# The browser edition in headless Chromium and Firefox ESR (Debian's),
# driven by puppeteer-core as pinned in tests/web/package-lock.json;
# screenshots in $(WEB_BUILD)/shots.
# The desktop's trace of the same runs (kv_canvas_trace) is what the page's
# strip, graphs and labels are compared with, tick by tick; the sound goes
# to a private PulseAudio null sink.
test-web: deps-test web
	$(RUNTIME_DIR)
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=ON
	cmake --build $(BUILD) --target kv_canvas_trace -j $(JOBS)
	cd tests/web && npm ci --no-audit --no-fund
	sh tests/web/run.sh $(WEB_BUILD)/kvarlet.html $(WEB_BUILD)/shots $(abspath $(BUILD))/tests/kv_canvas_trace

# The libFuzzer targets over the core's parsers, built with clang, and the
# core's tests under the same sanitizers; then each fuzzer runs FUZZ_SECONDS
# on a corpus of its own in the build tree, seeded from fuzz/corpus/.
fuzz:
	bash scripts/install-deps.sh fuzz
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DKVARLET_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest --output-on-failure -j $(JOBS)
	for f in wmf dfm riff extended; do \
		mkdir -p $(FUZZ_BUILD)/corpus/$$f && \
		$(FUZZ_BUILD)/fuzz/fuzz_$$f -max_total_time=$(FUZZ_SECONDS) $(FUZZ_BUILD)/corpus/$$f fuzz/corpus/$$f || exit 1; \
	done

# The benchmarks: one animation step on the offscreen platform, then the
# start-up, memory and CPU figures in a real X server beside a plain Qt window.
bench:
	bash scripts/install-deps.sh run bench
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKVARLET_BENCH=ON
	cmake --build $(BUILD) --target kvarlet kv_bench_step idle_window kv_pixel_trace -j $(JOBS)
	$(BUILD)/bench/kv_bench_step --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bash bench/startup_memory.sh $(BUILD)
	bash bench/cpu_under_xvfb.sh $(BUILD)

# The browser edition beside a hand-written page that shows the same thing
# (bench/web/floor.html), in headless Chromium and Firefox ESR: size, first
# frame, CPU while animating, memory. REPS= and SECONDS= shorten a run.
bench-web: web
	bash scripts/install-deps.sh web-test
	cd tests/web && npm ci --no-audit --no-fund
	node bench/web/bench.mjs $(WEB_BUILD)/kvarlet.html

# 32-bit Windows (PE32), cross-built with Debian's MinGW-w64
# (cmake/i686-w64-mingw32.cmake): the core and its tests, and the
# program's resources, compiled with windres (the pictures decoded by the
# desktop build's kv_predecode, as for make web); run under Wine by make
# test-cross, in a Wine prefix of the build folder's own. The build lists
# the tests by running them under Wine: that session is ended after it,
# leaving nothing in /tmp.
WINDOWS_BUILD ?= build-windows
windows:
	bash scripts/install-deps.sh run windows
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target kv_predecode -j $(JOBS)
	cmake -S . -B $(WINDOWS_BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=ON \
		-DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/i686-w64-mingw32.cmake) \
		-DKVARLET_PREDECODE=$(abspath $(BUILD))/resources/kv_predecode
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	WINEPREFIX=$(abspath $(WINDOWS_BUILD))/wineprefix sh scripts/wine.sh --end

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(TEST_LOGS) $(WEB_BUILD) tests/web/node_modules $(BUILD) $(ASAN_BUILD) $(CORE_BUILD) $(PACKAGE_BUILD) $(PACKAGE_BUILD)-arm64 $(TOOLS_BUILD) $(FUZZ_BUILD) build-cross-aarch64 build-cross-wasm build-cross-locales $(WINDOWS_BUILD)
