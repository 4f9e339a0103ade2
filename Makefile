# The two commands: `make run` starts the program, `make test` runs the whole test suite.
# Both install what is missing first: `make run` what building and running need, `make test`
# everything the tests use too (`make web`, the browser page, what building the page needs).

JOBS ?= $(shell nproc)
RELEASE := build/release
TEST := build/test
SANITIZE := build/sanitize
BENCH := build/bench
DEB := build/deb
# The browser edition: its WebAssembly build, and the page it puts together.
WASM := build/wasm
WEB := build/web
# The node that runs the WebAssembly compiler's own scripts does not look in Debian's folder of
# node modules by itself.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
# Where the browser tests find the page and the replay runner in WebAssembly.
WEB_TESTS := -DVM_WEB_PAGE=$(CURDIR)/$(WEB) -DVM_WASM_REPLAY=$(CURDIR)/$(WASM)/versimacchinatore-replay.js
SERVE_PORT ?= 8080
# Where `make install` puts the program (under DESTDIR, when given, for staging).
PREFIX ?= /usr/local

.PHONY: run test unit test-sanitize bench fuzz deps deps-run deps-deb deps-web deps-unit build install \
	uninstall deb web web-build serve-web clean

# A target that needs packages installed and then the page built asks for the two in turn, the
# page from a make of its own: under `make -j` a target's prerequisites run side by side, and the
# page would be built before its compiler is there.

deps-run:
	@scripts/install-deps.sh run

deps-deb:
	@scripts/install-deps.sh deb

deps-web:
	@scripts/install-deps.sh web

deps-unit:
	@scripts/install-deps.sh unit

deps:
	@scripts/install-deps.sh test

build: deps-run
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target versimacchinatore versimacchinatore-replay vocab-check -- --no-print-directory

run: build
	@./$(RELEASE)/versimacchinatore

# The prefix is built into the program, which reads its installed vocabulary from there, and into
# the vocabulary checker, which reads its word lists from there: the install has a build folder of
# its own, so that the one of `make run` keeps its prefix. Before installing, the files are staged
# in a scratch folder to learn which folders the install will make; they are added to the list of
# folders that `make uninstall` removes once they are empty.
INSTALL := build/install
MANIFEST := $(INSTALL)/install_manifest.txt
MADE_FOLDERS := $(INSTALL)/made_folders.txt
install: deps-run
	@cmake -S . -B $(INSTALL) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(INSTALL) -j $(JOBS) --target versimacchinatore versimacchinatore-vocab-check -- --no-print-directory
	@stage=$$(mktemp -d) && trap 'rm -rf "$$stage"' EXIT && \
	  DESTDIR="$$stage" cmake --install $(INSTALL) >/dev/null && \
	  { test ! -f $(MADE_FOLDERS) || cat $(MADE_FOLDERS); \
	    while IFS= read -r file || [ -n "$$file" ]; do \
	      folder=$$(dirname "$$file"); \
	      while [ "$$folder" != / ] && [ ! -e "$(DESTDIR)$$folder" ]; do \
	        echo "$$folder"; folder=$$(dirname "$$folder"); \
	      done; \
	    done < $(MANIFEST); } | sort -u > $(MADE_FOLDERS).new
	@DESTDIR="$(DESTDIR)" cmake --install $(INSTALL)
	@mv $(MADE_FOLDERS).new $(MADE_FOLDERS)

# Removes what the last `make install` put in place (under the same DESTDIR), then the folders
# that the installs made, deepest first, once they are empty.
uninstall:
	@test -f $(MANIFEST) || { echo "nothing installed from $(INSTALL)"; exit 1; }
	@sed 's|^|$(DESTDIR)|' $(MANIFEST) | xargs -r -d '\n' rm -fv
	@test ! -f $(MADE_FOLDERS) || sort -r $(MADE_FOLDERS) | while IFS= read -r folder; do \
	  if [ -d "$(DESTDIR)$$folder" ]; then rmdir --ignore-fail-on-non-empty "$(DESTDIR)$$folder"; fi; \
	done
	@rm -f $(MANIFEST) $(MADE_FOLDERS)

# The Debian package, built with debhelper in $(DEB).
deb: deps-deb
	@JOBS=$(JOBS) scripts/build-deb.sh $(DEB)

# The browser page in $(WEB): index.html, its script and style sheet, the program's .js and
# .wasm, and the vocabulary in DATI/ beside them, for any static web host.
web: deps-web
	@$(MAKE) --no-print-directory web-build

web-build:
	@$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WASM) -DCMAKE_BUILD_TYPE=Release -DVM_WEB_OUT=$(CURDIR)/$(WEB) >/dev/null
	@$(EMSCRIPTEN_ENV) cmake --build $(WASM) -j $(JOBS) -- --no-print-directory

# The page on this machine only, for trying it in a browser.
serve-web: web
	@echo "The page is at http://127.0.0.1:$(SERVE_PORT)/ (Ctrl-C stops the server)"
	@python3 -m http.server --bind 127.0.0.1 --directory $(WEB) $(SERVE_PORT)

# The whole suite of a build folder. Every test counts at its first run: one that fails now and
# then has a fault to find, in the program or in the test.
RUN_TESTS = ctest --test-dir $(1) --output-on-failure -j $(JOBS)

# The test builds read no installed vocabulary: their data folder is one in the build tree that
# no test creates, so a copy of the program installed on the machine never takes part.
test: deps
	@$(MAKE) --no-print-directory web-build
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_DATA_DIR=$(CURDIR)/$(TEST)/no-installed-vocabulary $(WEB_TESTS)
	cmake --build $(TEST) -j $(JOBS)
	$(call RUN_TESTS,$(TEST))

# The unit tests alone, in the test build: every program of unit tests, and the replay runner and
# the checker that some of them run, without the program on the terminal, the page, the print
# scheduler or the package; then each program in turn (the README says what it costs).
unit: deps-unit
	cmake -S . -B $(TEST) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVM_DATA_DIR=$(CURDIR)/$(TEST)/no-installed-vocabulary
	cmake --build $(TEST) -j $(JOBS) --target unit_tests
	@status=0; while IFS= read -r tests; do "$$tests" || status=1; done <$(TEST)/tests/unit_tests.txt; \
	  exit $$status

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
test-sanitize: deps
	@$(MAKE) --no-print-directory web-build
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DVM_SANITIZE=ON -DVM_DATA_DIR=$(CURDIR)/$(SANITIZE)/no-installed-vocabulary $(WEB_TESTS)
	cmake --build $(SANITIZE) -j $(JOBS)
	$(call RUN_TESTS,$(SANITIZE))

# The benchmarks, built in release mode in their own folder, run on the shipped vocabulary; every
# figure is printed beside its target. Not part of `make test`.
bench: deps
	@$(MAKE) --no-print-directory web-build
	@cmake -S . -B $(BENCH) -DCMAKE_BUILD_TYPE=Release -DVM_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
	@cmake --build $(BENCH) -j $(JOBS)
	@VM_BENCH_WEB=$(WEB) bench/run.sh $(BENCH)

clean:
	rm -rf build
