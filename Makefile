# One-command entry points; see README.md.
.PHONY: all build run test test-default test-sanitize bench clean

all: build

build/build.ninja:
	cmake --preset default

build-sanitize/build.ninja:
	cmake --preset sanitize

build: build/build.ninja
	cmake --build --preset default
	@ln -sf build/compile_commands.json compile_commands.json

# Runs the report programs from build/, where ../_selfhost/src/ast.jix is the bundled input.
run: build
	cd build && ./programs/struct_inventory && ./programs/front_probe

test-default: build/build.ninja
	cmake --build --preset default
	ctest --preset default

test-sanitize: build-sanitize/build.ninja
	cmake --build --preset sanitize
	ctest --preset sanitize

test: test-default test-sanitize

# Side-by-side timings and memory (bench/compare.sh; README, Performance). BENCH_ARGS passes options.
bench: build
	bench/compare.sh $(BENCH_ARGS)

clean:
	rm -rf build build-sanitize
