# One-command entry points; see README.md.
.PHONY: all build run test test-default test-sanitize bench fuzz clean

all: build

build/build.ninja:
	cmake --preset default

build-sanitize/build.ninja:
	cmake --preset sanitize

build-fuzz/build.ninja:
	cmake --preset fuzz

build: build/build.ninja
	cmake --build --preset default
	@ln -sf build/compile_commands.json compile_commands.json

# Runs ownership_suite, then the report programs, from build/, where ../_selfhost/src/ast.jix is
# the bundled input. A failed suite case does not hold back the reports; the suite's exit status
# is the target's at the end.
run: build
	cd build && { status=0; ./ownership_suite || status=$$?; ./struct_inventory && ./front_probe && exit $$status; }

test-default: build/build.ninja
	cmake --build --preset default
	ctest --preset default

test-sanitize: build-sanitize/build.ninja
	cmake --build --preset sanitize
	ctest --preset sanitize

test: test-default test-sanitize

# Side-by-side timings and memory (bench/compare.sh; README, Performance), then the cost table of
# the cost generators (bench/cost.sh). BENCH_ARGS and COST_ARGS pass options to each.
bench: build
	bench/compare.sh $(BENCH_ARGS)
	bench/cost.sh $(COST_ARGS)

# Runs every fuzz target side by side for FUZZ_SECONDS; see fuzz/README.md. Needs clang.
FUZZ_SECONDS ?= 60
fuzz: build-fuzz/build.ninja
	cmake --build --preset fuzz
	fuzz/run.sh build-fuzz $(FUZZ_SECONDS)

clean:
	rm -rf build build-sanitize build-fuzz
