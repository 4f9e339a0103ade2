# The two commands: `make run` starts the program, `make test` runs the whole test suite.
# Both install what is missing first.

JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
SANITIZE := build/sanitize
BENCH := build/bench

.PHONY: run test test-sanitize bench fuzz deps build clean

deps:
	@scripts/install-deps.sh

build: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target versimacchinatore versimacchinatore-replay vocab-check -- --no-print-directory

run: build
	@./$(RELEASE)/versimacchinatore

# A test that fails is run once more before it counts as failed: the end-to-end tests read a real
# terminal in real time, and a machine under heavy load can still outrun their waits.
CTEST_FLAGS := --output-on-failure -j $(JOBS) --repeat until-pass:2

test: deps
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TEST) -j $(JOBS)
	ctest --test-dir $(TEST) $(CTEST_FLAGS)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DVM_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	ctest --test-dir $(SANITIZE) $(CTEST_FLAGS)

# The benchmarks, built in release mode in their own folder, run on the shipped vocabulary; every
# figure is printed beside its target. Not part of `make test`.
bench: deps
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVM_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(BENCH) -j $(JOBS)
	@bench/run.sh $(BENCH)

clean:
	rm -rf build
