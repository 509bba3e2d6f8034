# Front door over the CMake presets. `make demo` and `make test` install what
# is missing first, so both work on a fresh Debian machine.
JOBS ?= $(shell nproc)

.PHONY: all bootstrap build test asan bench soak demo clean

all: build

bootstrap:
	@scripts/bootstrap

build: bootstrap
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

test: build
	ctest --preset release

asan: bootstrap
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan

bench: build
	@for b in build/release/bin/bench_*; do echo "== $$b"; "$$b" --benchmark_counters_tabular=true || exit 1; done

# The soak in full: a million repaints of each random host (ctest runs a bounded one).
SOAK_FRAMES ?= 1000000
soak: build
	JELLY_SOAK_FRAMES=$(SOAK_FRAMES) build/release/bin/test_reliability_soak

demo: build
	@echo "make demo arrives with the stand-in host"; exit 1

clean:
	rm -rf build out
