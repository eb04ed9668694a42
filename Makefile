# The commands a user runs. Each installs the Debian packages it is missing and configures CMake
# once: make run and make install need only tools/packages-run.txt, make test and the other
# developer commands tools/packages-test.txt too, make deb tools/packages-deb.txt.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
SCRATCH := $(BUILD)/scratch
PREFIX ?= /usr/local
# Arguments for ZOLTAVU in make run, e.g. make run ARGS=MYHANDLE.ZLT
ARGS ?=

# CMake's progress lines, not make's own chatter.
MAKEFLAGS += --no-print-directory

.PHONY: all build deps-run deps-test configure-run configure-test programs scratch run run-zltapp test \
	test-asan bench fuzz lint screenshots install uninstall deb clean

all: build

deps-run:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh run test

# The first configuration decides whether the tree has the tests: make run leaves them out, make
# test (or plain make) adds them to a tree without them. The log of a configuration is kept in
# build/configure.log and shown only when it fails.
define configure
	@mkdir -p $(BUILD)
	@echo "Configuring $(BUILD)/ ($(1))"
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(1) >$(BUILD)/configure.log 2>&1 || \
		{ cat $(BUILD)/configure.log; exit 1; }
endef

configure-run: deps-run
	@[ -f $(BUILD)/CMakeCache.txt ] || { $(MAKE) -s configure-now CONFIGURE_ARGS=-DZOLTA_TESTS=OFF; }

configure-test: deps-test
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || grep -q '^ZOLTA_TESTS:BOOL=OFF' $(BUILD)/CMakeCache.txt; then \
		$(MAKE) -s configure-now CONFIGURE_ARGS=-DZOLTA_TESTS=ON; fi

.PHONY: configure-now
configure-now:
	$(call configure,$(CONFIGURE_ARGS))

build: configure-test
	@cmake --build $(BUILD) -j $(JOBS)

# The two programs alone (what make run and make install need).
programs: configure-run
	@cmake --build $(BUILD) -j $(JOBS) --target zltapp zoltavu

# One scratch copy of the demo pack for both programs, refreshed from demo/ on every run; the
# .ZLT files saved there stay, so ZOLTAVU can open what ZLTAPP wrote.
scratch:
	@tools/scratch-pack.sh demo $(SCRATCH)

run: programs scratch
	@cd $(SCRATCH) && ../zoltavu $(ARGS)

run-zltapp: programs scratch
	@cd $(SCRATCH) && ../zltapp

# The suite, then the lint (so that the house style and the naming rule cannot drift); both run,
# and either failing fails make test.
test: build
	@status=0; tools/ctest-brief.sh $(BUILD) --output-on-failure -j $(JOBS) --timeout 300 || status=1; \
		tools/lint.sh || status=1; exit $$status

# The unit and headless tests, the programs' own runs and the installed tree under AddressSanitizer
# and UndefinedBehaviorSanitizer, in a clang tree of their own (build-asan/, no benchmarks).
# Left out: the short fuzz run (its own sanitized tree), the window backend under Xvfb (its
# blink and cursor timings do not hold at the sanitizers' speed, and the system's D-Bus library
# leaks), the terminal demo's runs in a pseudo-terminal and in xterm, and the exhausted-memory
# stop (their programs replace the C library's allocator, which the sanitizers' runtime owns; the same for
# host memory running out under an address-space limit, which the sanitizers reserve). The signals
# that dump core keep their default action, as the stop tests expect.
ASAN_BUILD := build-asan
ASAN_LEFT_OUT := ^(WindowBackendTest\.|(Modes/|Signals/)?E2eTerminal|TerminalGraphics\.|TerminalInXterm\.|PlatformStop\.Exhausted)
test-asan: deps-test
	@if [ ! -f $(ASAN_BUILD)/CMakeCache.txt ]; then mkdir -p $(ASAN_BUILD); echo "Configuring $(ASAN_BUILD)/"; \
		CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOLTA_SANITIZERS=ON \
			>$(ASAN_BUILD)/configure.log 2>&1 || { cat $(ASAN_BUILD)/configure.log; rm -f $(ASAN_BUILD)/CMakeCache.txt; exit 1; }; fi
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0 \
		UBSAN_OPTIONS=print_stacktrace=1 \
		tools/ctest-brief.sh $(ASAN_BUILD) --output-on-failure -j $(JOBS) --timeout 300 --label-exclude fuzz \
			--exclude-regex '$(ASAN_LEFT_OUT)'

bench: build
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@tools/run-benchmarks.sh $(BUILD)

fuzz: deps-test
	@tools/fuzz.sh long

# The house style and clang-tidy's checks (.clang-format, .clang-tidy); make test runs it too.
lint: deps-test
	@tools/lint.sh

screenshots: build
	@cmake --build $(BUILD) -j $(JOBS) --target screenshots

# Installs under PREFIX (default /usr/local), staged under DESTDIR when it is set. The prefix is
# configured into the tree: the desktop entries and the man pages name the installed folders.
install: configure-run
	@grep -qx 'CMAKE_INSTALL_PREFIX:PATH=$(PREFIX)' $(BUILD)/CMakeCache.txt || \
		$(MAKE) -s configure-now CONFIGURE_ARGS=-DCMAKE_INSTALL_PREFIX=$(PREFIX)
	@cmake --build $(BUILD) -j $(JOBS) --target zltapp zoltavu
	@cmake --install $(BUILD)

# Removes what the last make install put in place (build/install_manifest.txt), and the folders
# it made once they are empty.
uninstall:
	@cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P cmake/Uninstall.cmake

# The Debian package in build/deb/, built from a copy of the sources; DEB_BUILD_OPTIONS=nocheck
# leaves the tests out.
deb:
	@if echo " $$DEB_BUILD_OPTIONS " | grep -q ' nocheck '; then tools/install-deps.sh run deb; \
		else tools/install-deps.sh run test deb; fi
	@tools/make-deb.sh $(BUILD)/deb

clean:
	rm -rf $(BUILD) build-fuzz build-lint $(ASAN_BUILD)
