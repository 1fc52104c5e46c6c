# One-command set-up on a fresh Debian 12 machine (as root, or through sudo):
#   make run    installs what is missing, builds and starts the program
#   make test   installs what is missing, builds and passes every test,
#               then runs the unit and integration tests again under
#               AddressSanitizer and UndefinedBehaviorSanitizer
BUILD ?= build
ASAN_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build run test test-asan bench fuzz install clean

deps:
	bash scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=OFF
	cmake --build $(BUILD) --target kvarlet -j $(JOBS)

run: build
	$(BUILD)/kvarlet

test: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DKVARLET_TESTS=ON -DKVARLET_SANITIZE=ON
	cmake --build $(ASAN_BUILD) --target kv_core kv_gui kv_sound -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS) -L 'unit|integration'

# The benchmarks: one animation step on the offscreen platform, then the
# start-up, memory and CPU figures in a real X server beside a plain Qt window.
bench: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DKVARLET_BENCH=ON
	cmake --build $(BUILD) --target kvarlet kv_bench_step idle_window kv_pixel_trace -j $(JOBS)
	$(BUILD)/bench/kv_bench_step --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
	bash bench/startup_memory.sh $(BUILD)
	bash bench/cpu_under_xvfb.sh $(BUILD)

install: build
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
