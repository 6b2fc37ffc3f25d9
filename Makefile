# The two commands a new user types: `make run` and `make test`. Each installs
# what it is missing first: `make run` only what building and running the
# program needs, `make test` everything (see tools/install-deps.sh).

# ARCH=arm64 or ARCH=i386: a cross build for that Debian architecture in
# build-$(ARCH) (`make cross`, and `make package` / `package-test` for its
# package). Without it, the build is for this machine.
ifdef ARCH
ifeq ($(wildcard cmake/toolchain-$(ARCH).cmake),)
$(error no cross build for ARCH=$(ARCH): arm64 or i386)
endif
BUILD ?= build-$(ARCH)
CROSS_TOOLCHAIN := -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/toolchain-$(ARCH).cmake
else ifneq ($(filter cross,$(MAKECMDGOALS)),)
$(error make cross needs ARCH=arm64 or ARCH=i386)
endif
BUILD ?= build
JOBS ?= $(shell nproc)
# The project's own builds treat warnings as errors; the first `make run`,
# like a packager's build, does not.
CHECKS = -DSPINDLES_WERROR=ON

# Configures the build folder $(1) with the cmake options $(2), cmake run
# through $(3) when given (emcmake, or variables for its environment): only
# when the folder has no cache yet or was configured otherwise (its
# configured-with file records the words of the last configure, one a line,
# flags from dpkg-buildflags as they came out). Between two, the build runs cmake
# again by itself whenever a CMakeLists.txt changes or a file is added, and
# checks the include fence again whenever a source changes.
configure = @wanted=$$(printf '%s\n' $(3) cmake $(2)); \
  if [ ! -f $(1)/CMakeCache.txt ] || [ "$$wanted" != "$$(cat $(1)/configured-with 2>/dev/null)" ]; then \
    rm -f $(1)/configured-with && \
    $(3) cmake -S . -B $(1) $(2) >/dev/null && \
    printf '%s\n' "$$wanted" > $(1)/configured-with; \
  fi

.PHONY: run program test bench deps deps-run deps-web deps-package build sanitize clang \
        fuzz format format-check clean install uninstall dist package package-test reproducible-test \
        distribution-test web serve release \
        cross cross-digests

run: program
	./$(BUILD)/spindles

# The program alone, in the same folder as `make build`: configured once
# (without the tests, unless `make build` got there first), then only
# brought up to date.
program: deps-run $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target spindles

$(BUILD)/CMakeCache.txt: | deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null

test: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/bench/spindles_bench

deps-run:
	@./tools/install-deps.sh run
deps-web:
	@./tools/install-deps.sh web
deps-package:
	@./tools/install-deps.sh package
	@$(if $(ARCH),./tools/install-cross-deps.sh $(ARCH))
deps:
	@./tools/install-deps.sh test
	@$(if $(ARCH),./tools/install-cross-deps.sh $(ARCH))

# Everything: the program, the tests and the benchmarks.
build: deps
	$(call configure,$(BUILD),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CHECKS) \
	  -DSPINDLES_WEB_BUILD=$(CURDIR)/$(WEB_BUILD) $(CROSS_TOOLCHAIN))
	cmake --build $(BUILD) -j $(JOBS)

# The program, its desktop entry, icons, manual page and documents under
# PREFIX, below DESTDIR when that is set.
PREFIX ?= /usr/local
install: program
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# Takes away what `make install` put in, as the build's install_manifest.txt
# lists it, and the folders it made; with the same DESTDIR as the install.
uninstall:
	DESTDIR=$(DESTDIR) cmake --build $(BUILD) --target uninstall

# The time of the commit the sources are: the package's files and the
# source tarball are dated at it, so that one commit gives the same bytes
# wherever and whenever it is built. A tarball of `make dist` has it in
# packaging/source-date-epoch (git archive writes it there); a checkout asks
# git.
SOURCE_DATE_EPOCH ?= $(or $(shell grep -x '[0-9]\+' packaging/source-date-epoch 2>/dev/null),\
  $(shell git log -1 --format=%ct 2>/dev/null))

# The Debian package, $(PACKAGE_BUILD)/spindles_<version>_amd64.deb
# (_$(ARCH).deb with ARCH): the program alone, built as Debian builds its
# packages, with dpkg-buildflags' flags for the package's architecture and all
# its hardening (fortify, stack protector, relro, bindnow) in place of a build
# type's own. cpack runs under umask 022, since the package's own members
# and the folders it stages take the umask's modes.
PACKAGE_BUILD ?= $(BUILD)-package
DEB_FLAGS = $(if $(ARCH),DEB_HOST_ARCH=$(ARCH)) DEB_BUILD_MAINT_OPTIONS=hardening=+all \
  dpkg-buildflags --get
package: deps-package
	$(call configure,$(PACKAGE_BUILD),-DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF $(CHECKS) \
	  "-DCMAKE_CXX_FLAGS=$$($(DEB_FLAGS) CPPFLAGS) $$($(DEB_FLAGS) CXXFLAGS)" \
	  "-DCMAKE_EXE_LINKER_FLAGS=$$($(DEB_FLAGS) LDFLAGS)" $(CROSS_TOOLCHAIN))
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && umask 022 && SOURCE_DATE_EPOCH=$(SOURCE_DATE_EPOCH) cpack -G DEB

# The source tarball of the commit checked out, what a distribution builds
# from: $(DIST_DIR)/spindles-<version>.tar.gz, the committed files only
# (uncommitted changes are named and left out), dated at the commit and
# compressed without a name or a time, so that one commit gives one tarball
# (the modes too: git's tar.umask, which a user may set, is given).
DIST_DIR ?= $(BUILD)
open_paren := (
SPINDLES_VERSION := $(shell sed -n 's/^project$(open_paren)spindles VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
dist:
	@git diff --quiet HEAD -- || echo "make dist: uncommitted changes, not in the tarball:" \
	  $$(git diff --name-only HEAD --) >&2
	mkdir -p $(DIST_DIR)
	git -c tar.umask=0022 archive --format=tar --prefix=spindles-$(SPINDLES_VERSION)/ HEAD | gzip -9n \
	  > $(DIST_DIR)/spindles-$(SPINDLES_VERSION).tar.gz.part
	mv $(DIST_DIR)/spindles-$(SPINDLES_VERSION).tar.gz.part $(DIST_DIR)/spindles-$(SPINDLES_VERSION).tar.gz
	@echo "make dist: $(DIST_DIR)/spindles-$(SPINDLES_VERSION).tar.gz"

# The package checked by lintian, installed with apt-get, run, and removed
# (as root; otherwise it says so and passes).
package-test: deps package
	./packaging/package_test.sh $(PACKAGE_BUILD)

# The source tarball and the package (for ARCH, with it) made twice from the
# commit checked out, in other folders, at other times: the same bytes, or
# the member that differs is named.
reproducible-test: deps
	./packaging/reproducible_test.sh $(ARCH)

# The build a distribution makes from the source tarball, offline: plain
# cmake with dpkg-buildflags' flags, the tests that need no display, network
# or browser (ctest -L offline), and cmake --install with DESTDIR.
distribution-test: deps
	./packaging/distribution_build_test.sh $(JOBS)

# The build a packager makes: plain cmake, Release, none of the project's
# own options, so warnings stay warnings; then its unit tests, since the
# numbers must come out the same at every optimisation.
release: deps
	$(call configure,$(BUILD)-release,-DCMAKE_BUILD_TYPE=Release)
	cmake --build $(BUILD)-release -j $(JOBS)
	cd $(BUILD)-release && ctest --output-on-failure -j $(JOBS) -LE e2e

# The page for a browser tab: $(WEB_BUILD)/index.html with its .js, .wasm,
# manifest, icons and service worker, and $(WEB_BUILD)/spindles.html, the
# same page in one file. Its icons are drawn by the native build.
WEB_BUILD ?= build-web
web: deps-run deps-web $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target spindles_web_icons
	$(call configure,$(WEB_BUILD),-DCMAKE_BUILD_TYPE=Release $(CHECKS) \
	  -DSPINDLES_WEB_ICONS=$(CURDIR)/$(BUILD)/app/web-icons,NODE_PATH=/usr/share/nodejs emcmake)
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
	$(call configure,$(BUILD)-sanitize,-DCMAKE_BUILD_TYPE=Debug -DSPINDLES_SANITIZE=ON $(CHECKS))
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	cd $(BUILD)-sanitize && ctest --output-on-failure -j $(JOBS) -LE e2e

# The whole build and the unit tests with clang, warnings as errors.
clang: deps
	$(call configure,$(BUILD)-clang,-DCMAKE_BUILD_TYPE=RelWithDebInfo $(CHECKS),CC=clang CXX=clang++)
	cmake --build $(BUILD)-clang -j $(JOBS)
	cd $(BUILD)-clang && ctest --output-on-failure -j $(JOBS) -LE e2e

# Whole runs under libFuzzer's key scripts, held against the model of where a
# run ends, for FUZZ_SECONDS (60 unless told).
FUZZ_SECONDS ?= 60
fuzz: deps
	$(call configure,$(BUILD)-fuzz,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINDLES_FUZZ=ON $(CHECKS),CC=clang CXX=clang++)
	cmake --build $(BUILD)-fuzz -j $(JOBS) --target spindles_run_fuzzer
	./$(BUILD)-fuzz/tests/oracle/spindles_run_fuzzer -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails when a file is not as .clang-format lays it out.
format-check: deps
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

# The cross build for ARCH (arm64, i386): installs what it needs, builds,
# runs the unit tests (arm64's under qemu's user-mode emulator, i386's on
# this machine) and prints the digests every build must share.
cross: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE e2e
	cmake --build $(BUILD) --target digests >/dev/null
	@echo "== the digests of the build for $(ARCH), $(BUILD)/digests.txt:"
	@cat $(BUILD)/digests.txt

# This machine's build, the cross builds and WebAssembly hold the same
# pages, stored values and numbers' digests, line for line.
CROSS_ARCHS := i386 arm64
cross-digests: build
	@for arch in $(CROSS_ARCHS); do $(MAKE) --no-print-directory build ARCH=$$arch || exit 1; done
	./tools/cross_digests.sh $(BUILD) $(addprefix build-,$(CROSS_ARCHS))

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-clang $(BUILD)-fuzz $(BUILD)-release \
	  $(PACKAGE_BUILD) $(WEB_BUILD) $(foreach a,$(CROSS_ARCHS),build-$(a) build-$(a)-package)
