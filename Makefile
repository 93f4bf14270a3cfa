# Entry points: `make run` and `make test` set up a fresh Debian machine, build and go.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
ARGS ?=
JOBS ?= $(shell nproc)
# CTest slots: a computing test takes two, an X11 test, which mostly waits, one. Two more
# than the cores: on 2 cores two waiting tests overlap the computing ones; on many cores
# more than that would run so many applications at once, each drawing in software, that
# the waiting tests no longer mostly wait.
TEST_SLOTS ?= $(shell echo $$(($(JOBS) + 2)))

.PHONY: deps package-deps test-deps configure configure-app app build lint test run package install bench fuzz devbackend clean

# What building and running the application needs.
deps:
	./scripts/install-deps

# That, and what CPack needs to make the Debian package.
package-deps:
	./scripts/install-deps --package

# That, and the tools of the tests.
test-deps:
	./scripts/install-deps --test

# The application alone: neither the tests nor the development backend are configured.
configure-app: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLW_BUILD_TESTS=OFF $(CMAKE_FLAGS)

configure: test-deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DLW_BUILD_TESTS=ON $(CMAKE_FLAGS)

# The executable and the libraries it loads, nothing else.
app: configure-app
	cmake --build $(BUILD_DIR) --target LanternWise -j $(JOBS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The project's own C++ laid out as .clang-format says, includes and link edges that run
# one way, from the runner down to the engine (scripts/check-include-graph), QML modules
# that import and load by address only modules below them (scripts/check-qml-imports), services
# handed on rather than looked up process-wide (scripts/check-service-lookups), no
# capturing lambda built inside a coroutine (GCC 12 mishandles them), views that draw no shader
# effects, which Qt Quick's software renderer leaves out (scripts/check-shader-items), and every QML module through
# qmllint (the targets qt_add_qml_module makes) without a warning.
lint: build
	./scripts/check-format
	./scripts/check-include-graph $(BUILD_DIR)
	./scripts/check-service-lookups
	./scripts/check-qml-imports
	./scripts/check-coroutine-lambdas
	./scripts/check-shader-items
	cmake --build $(BUILD_DIR) --target all_qmllint

test: build lint
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(TEST_SLOTS)

run: app
	./$(BUILD_DIR)/runner/LanternWise $(ARGS)

# The Debian package, $(BUILD_DIR)/lanternwise_<version>-<revision>_<arch>.deb, from a build of
# the application alone, as `make run` configures it: without the tests the default target
# is what the package holds (the executable, its two libraries, the gzipped manual page and
# changelog).
package: package-deps configure-app
	cmake --build $(BUILD_DIR) --target package -j $(JOBS)

# Installs below PREFIX (as root for /usr/local; DESTDIR for a staging folder).
PREFIX ?= /usr/local
install: app
	cmake --install $(BUILD_DIR) --prefix $(PREFIX) --strip

# A local backend for trying account sync by hand; prints the build settings to use.
DEVBACKEND_DIR ?= $(BUILD_DIR)/devbackend-data
devbackend: configure
	cmake --build $(BUILD_DIR) --target lw-devbackend -j $(JOBS)
	./$(BUILD_DIR)/tools/devbackend/lw-devbackend --dir $(DEVBACKEND_DIR) $(ARGS)

# Builds and runs the benchmark programs (bench/), or only those BENCHMARKS names, e.g.
# make bench BENCHMARKS="bench_startup bench_editor".
BENCHMARKS ?=
bench: configure
	cmake --build $(BUILD_DIR) --target $(or $(BENCHMARKS),benchmarks) -j $(JOBS)
	./scripts/run-benchmarks $(BUILD_DIR) $(BENCHMARKS)

# Each libFuzzer target under tests/fuzz for FUZZ_SECONDS (make test runs them for 30 s).
FUZZ_SECONDS ?= 300
fuzz: build
	for f in $(BUILD_DIR)/tests/fuzz/clang/fuzz_*; do [ -x "$$f" ] || continue; \
	  echo "== $$(basename $$f) for $(FUZZ_SECONDS) s"; ./tests/fuzz/run-fuzzer "$$f" $(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf $(BUILD_DIR)
