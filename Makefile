# The two commands a new user types: `make run` and `make test`. Both install
# what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: run test bench deps build sanitize clang fuzz format format-check clean \
        install package package-test web serve

run: build
	./$(BUILD)/spindles

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/spindles_bench

deps:
	@./tools/install-deps.sh

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDLES_WEB_BUILD=$(CURDIR)/$(WEB_BUILD) >/dev/null

build: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

# The program, its desktop entry, icons, manual page and documents under
# PREFIX, below DESTDIR when that is set.
PREFIX ?= /usr/local
install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, $(BUILD)/spindles_<version>_amd64.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# The package checked by lintian, installed with apt-get, run, and removed
# (as root; otherwise it says so and passes).
package-test: package
	./packaging/package_test.sh $(BUILD)

# The page for a browser tab: $(WEB_BUILD)/index.html with its .js, .wasm,
# manifest, icons and service worker, and $(WEB_BUILD)/spindles.html, the
# same page in one file. Its icons are drawn by the native build.
WEB_BUILD ?= build-web
web: deps
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target spindles_web_icons
	NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DSPINDLES_WEB_ICONS=$(CURDIR)/$(BUILD)/app/web-icons >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the page on this machine only, unless HOST says otherwise
# (HOST=0.0.0.0: to the local network, for a phone).
PORT ?= 8000
HOST ?= 127.0.0.1
serve: web
	@echo "spindles: http://$(HOST):$(PORT)/"
	cd $(WEB_BUILD) && python3 -m http.server $(PORT) --bind $(HOST)

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -DCMAKE_BUILD_TYPE=Debug -DSPINDLES_SANITIZE=ON >/dev/null
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS) -LE e2e

# The whole build and the unit tests with clang, warnings as errors.
clang: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-clang -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD)-clang -j $(JOBS)
	cd $(BUILD)-clang && ctest --output-on-failure -j $(JOBS) -LE e2e

# Whole runs under libFuzzer's key scripts, held against the model of where a
# run ends, for FUZZ_SECONDS (60 unless told).
FUZZ_SECONDS ?= 60
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDLES_FUZZ=ON >/dev/null
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target spindles_run_fuzzer
	./$(BUILD)-fuzz/tests/spindles_run_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails when a file is not as .clang-format lays it out.
format-check: deps
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-clang $(BUILD)-fuzz $(WEB_BUILD)
