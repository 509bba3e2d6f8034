# Front door over the CMake presets. `make demo` and `make test` install what
# is missing first, so both work on a fresh Debian machine.
JOBS ?= $(shell nproc)
# Seconds each fuzz target runs under `make fuzz`.
FUZZ_SECONDS ?= 600

.PHONY: all bootstrap build test check lint faults asan bench-build bench bench-smoke fuzz soak demo demo-build docs plot install valgrind clean

all: build

bootstrap:
	@scripts/bootstrap test

build: bootstrap
	scripts/configure release
	cmake --build --preset release -j $(JOBS)

# ctest runs JOBS tests at once (the presets leave the count to the machine);
# the fault tests, which keep every core busy themselves, each run alone.
test: build
	ctest --preset release -j $(JOBS)

# The unit tests alone (label "unit"): in process and fast.
check: build
	ctest --preset unit -j $(JOBS)

# Formatting (clang-format) and static checks (clang-tidy), as CI runs them.
lint: bootstrap
	scripts/configure lint >/dev/null
	JOBS=$(JOBS) scripts/lint build/lint

# modeler-host with one file call failing, once per call and error kind, and
# what it leaves behind checked (ctest runs a sampled sweep, label "faults").
faults: build
	build/release/bin/fault_sweep --full --jobs $(JOBS)

asan: bootstrap
	scripts/configure asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The benchmark programs, found once the build has made them.
RUN_BENCHMARKS = set -e; found=0; for b in build/release/bin/bench_*; do [ -x "$$b" ] || continue; found=1; \
	echo "== $$b"; "$$b" $(1); done; [ $$found = 1 ] || { echo "no benchmark programs in build/release/bin" >&2; exit 1; }

# The benchmark programs are not part of the default build: the tests do
# not need them.
bench-build: build
	cmake --build --preset release -j $(JOBS) --target benchmarks

bench: bench-build
	@$(call RUN_BENCHMARKS,--benchmark_counters_tabular=true)

# Every benchmark in a short pass, so one that can no longer run fails CI.
# (Debian 12's Google Benchmark takes the minimum time as plain seconds.)
BENCH_SMOKE_SECONDS ?= 0.01
bench-smoke: bench-build
	@$(call RUN_BENCHMARKS,--benchmark_min_time=$(BENCH_SMOKE_SECONDS) >/dev/null)

# The libFuzzer targets (clang, ASan+UBSan), each for FUZZ_SECONDS.
fuzz: bootstrap
	JOBS=$(JOBS) scripts/fuzz $(FUZZ_SECONDS)

# The soak in full: a million repaints of each random host (ctest runs a bounded one).
SOAK_FRAMES ?= 1000000
soak: build
	JELLY_SOAK_FRAMES=$(SOAK_FRAMES) build/release/bin/test_reliability_soak

# Only what the demo needs: the host, the plug-in and the drawing library.
demo-build:
	@scripts/bootstrap demo
	scripts/configure demo
	cmake --build --preset demo -j $(JOBS)

# The built-in demo session, headless: the plug-in keeps its "temp.txt" in out/.
demo: demo-build
	@mkdir -p out
	@build/demo/bin/modeler-host --headless --demo --workdir out --gif out/demo.gif --sheet out/demo.png

# The README's picture, docs/demo.gif: the demo at half size, every fourth frame.
docs: build
	@mkdir -p out/docs
	@build/release/bin/modeler-host --headless --demo --workdir out/docs --size 320x240 --gif-every 4 --gif docs/demo.gif

# A picture of a run from its trace: the eyes' path from above and their
# height over time: make plot TRACE=t.csv [PLOT=t-plot.png]. Without TRACE, the
# demo is run and plotted into docs/demo-plot.png.
TRACE ?=
PLOT ?= $(if $(TRACE),$(basename $(TRACE))-plot.png,docs/demo-plot.png)
plot: $(if $(TRACE),,demo-build)
	@scripts/bootstrap plot
ifeq ($(TRACE),)
	@mkdir -p out/plot
	@build/demo/bin/modeler-host --headless --demo --workdir out/plot --no-progress --trace out/plot/demo.csv
	@scripts/plot-trace out/plot/demo.csv $(PLOT)
else
	@scripts/plot-trace $(TRACE) $(PLOT)
endif

# The demo run under valgrind's memcheck; only Mesa's own reports are suppressed.
valgrind: build
	@scripts/valgrind-demo build/release

# The host, the validator, both libraries and the boundary headers with their
# CMake package: the demo's build and the validator.
PREFIX ?= /usr/local
install: demo-build
	cmake --build build/demo -j $(JOBS) --target modeler-validate
	cmake --install build/demo --prefix $(PREFIX)

clean:
	rm -rf build out
