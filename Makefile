# Two commands: `make run` and `make test`. Both install missing Debian packages first.
# `make test-sanitize` runs the same tests and the fuzz corpora built with AddressSanitizer and UBSan; `make fuzz`
# runs the libFuzzer targets for a short while.
BUILD ?= build
SAN_BUILD ?= build-san
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS ?= $(shell nproc)

# The compiler cache serves every clone, wherever it lies: paths below the clone are hashed relative to it, and
# the build folder's own path is left out of the hash.
export CCACHE_BASEDIR ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= true

.PHONY: all deps configure build run test test-sanitize fuzz clean

all: build

deps:
	@scripts/install-deps

# CI keeps line tables only in its debug information: the build takes a sixth less time, and a failure's backtrace
# still names file and line.
ifeq ($(CI),true)
CI_FLAGS := "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
endif

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CI_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "make run: no display found (DISPLAY and WAYLAND_DISPLAY are unset)."; \
	  echo "hint: start it under a virtual display: xvfb-run -a make run"; \
	  exit 1; fi
	cd $(BUILD)/bin && ./vorn

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# A build folder of its own; the first finding stops the test program (leaks are not looked for: Qt keeps
# process-wide caches until exit).
test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORN_SANITIZE=ON -DVORN_BENCH=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && QT_QPA_PLATFORM=offscreen \
	  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1:detect_stack_use_after_return=0 \
	  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 1500

# The libFuzzer targets of the exchange readers, built by clang in a folder of their own, each run FUZZ_SECONDS on a
# scratch copy of its corpus; a finding fails with its input kept in $(FUZZ_BUILD)/findings/.
fuzz: deps
	cmake -S fuzz/clang -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	scripts/run-fuzzers $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD)
