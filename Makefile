# The commands a user runs. Each installs missing Debian packages and configures CMake once.
BUILD := build
JOBS := $(shell nproc 2>/dev/null || echo 2)
SCRATCH := $(BUILD)/scratch

.PHONY: all build deps run run-zltapp test bench fuzz lint screenshots clean

all: build

deps:
	@tools/install-deps.sh

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Each program runs in a fresh copy of the demo pack, so nothing it writes touches demo/.
run: build
	rm -rf $(SCRATCH) && mkdir -p $(SCRATCH) && cp -R demo/. $(SCRATCH)/
	cd $(SCRATCH) && ../zoltavu

run-zltapp: build
	rm -rf $(SCRATCH) && mkdir -p $(SCRATCH) && cp -R demo/. $(SCRATCH)/
	cd $(SCRATCH) && ../zltapp

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) --timeout 300

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	tools/run-benchmarks.sh $(BUILD)

fuzz: deps
	tools/fuzz.sh long

# The house style and the naming rule (.clang-format, .clang-tidy); not part of make test.
lint: deps
	tools/lint.sh

screenshots: build
	cmake --build $(BUILD) -j $(JOBS) --target screenshots

clean:
	rm -rf $(BUILD) build-fuzz build-lint
