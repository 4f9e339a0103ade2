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

# An end-to-end test that fails is run once more, and reported as retried; see the script.
RUN_TESTS := scripts/run-tests.sh

test: deps
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(TEST) -j $(JOBS)
	$(RUN_TESTS) $(TEST) $(JOBS)

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DVM_SANITIZE=ON
	cmake --build $(SANITIZE) -j $(JOBS)
	$(RUN_TESTS) $(SANITIZE) $(JOBS)

# The benchmarks, built in release mode in their own folder, run on the shipped vocabulary; every
# figure is printed beside its target. Not part of `make test`.
bench: deps
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVM_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(BENCH) -j $(JOBS)
	@bench/run.sh $(BENCH)

clean:
	rm -rf build
