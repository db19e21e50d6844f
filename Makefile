# Caskell's two commands: `make run` starts the program, `make test` runs every test.
# Both install the Debian packages the build needs when they are missing (as root), or print the
# apt-get line to run.

BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

PACKAGES = cmake ninja-build g++ make pkg-config libgtest-dev libgmock-dev qt6-base-dev \
           fonts-dejavu-core unzip zip 7zip python3 xvfb xdotool imagemagick xfonts-base \
           poppler-utils
BENCH_PACKAGES = libbenchmark-dev zlib1g-dev libdeflate-dev hyperfine gnuplot-nox
FUZZ_PACKAGES = clang libclang-rt-dev

.PHONY: all deps build test test-fast asan tsan run screenshots format fuzz bench clean

all: build

define ensure_packages
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run:  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi
endef

deps:
	$(call ensure_packages,$(PACKAGES))

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# Every test: the normal build, then the engine and lower layers again under ASan and UBSan, then the
# writer's and the reader's tests under ThreadSanitizer (make tsan).
test: build asan
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900
	$(MAKE) --no-print-directory tsan

# The normal build's tests only.
test-fast: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCSK_SANITIZE=ON -DCSK_WITH_QT=OFF -DCMAKE_BUILD_TYPE=Debug $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The writer's and the reader's tests under ThreadSanitizer (the writer's also with eight workers).
TSAN_TESTS = test_engine_writer test_engine_core
tsan: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCSK_TSAN=ON -DCSK_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TESTS)
	# Without address-space randomisation where the host allows it: some kernels randomise mappings more
	# widely than ThreadSanitizer's runtime accepts.
	cd $(TSAN_BUILD) && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  $$(setarch $$(uname -m) -R true 2>/dev/null && echo setarch $$(uname -m) -R) \
	  ctest --output-on-failure -j $(JOBS) --timeout 900 \
	  -R '^(workers8\.)?(ArchiveOutputTest|HostNames|Maintenance|OldMethods|ParallelWriter|Reliability|RewriteSafety|Writer|WriterTest|DirectoryParts|DirectoryReader|Extraction|ParallelExtraction|SalvageTest|SpecLists)\.'

run: build
	@bash scripts/run.sh $(BUILD)

screenshots: build
	cmake --build $(BUILD) --target screenshots

format:
	find src tests bench fuzz resources -name '*.h' -o -name '*.cpp' | xargs clang-format -i

fuzz:
	$(call ensure_packages,$(FUZZ_PACKAGES))
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCSK_FUZZ=ON -DCSK_WITH_QT=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS)

bench:
	$(call ensure_packages,$(PACKAGES) $(BENCH_PACKAGES))
	cmake -S . -B build-bench -G Ninja -DCSK_BENCH=ON -DCMAKE_BUILD_TYPE=Release
	cmake --build build-bench -j $(JOBS)
	@echo "Benchmarks built in build-bench/bench; see bench/README.md"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) build-fuzz build-bench
