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

bench: build
	./build/bench/front_bench

clean:
	rm -rf build build-sanitize
