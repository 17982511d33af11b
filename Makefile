# make          builds korvan64 and korvan32 and runs korvan-info (64-bit)
# make test     builds everything and runs every test: natively in both builds
#               (the 64-bit one also under valgrind), on the emulated
#               processors, under AddressSanitizer + UndefinedBehaviorSanitizer
#               (both builds) and ThreadSanitizer, and each fuzz target briefly
#               over its corpus
# make install  builds both and installs them below PREFIX (default /usr/local),
#               staged below DESTDIR when that is set: korvan.h, lib/libkorvan64.so*,
#               lib32/libkorvan32.so*, bin/korvan-info{,32}, the pkg-config files
#               and the CMake package (share/cmake/korvan)
# make bench    builds both in build/bench/{64,32} with the benchmarks and runs
#               them against the C library, libdivide and std::mt19937: prints
#               the table, writes build/bench/table.md and build/bench/strings.png
# make fuzz     runs each fuzz target for FUZZ_SECONDS (default 60)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
FUZZ_SECONDS ?= 60

.PHONY: all build test install deps bench clean asan asan32 tsan fuzz-build fuzz

all: build
	build/64/tools/korvan-info

deps:
	@tools/ensure-deps.sh

# The 64-bit tree's install test installs the 32-bit tree beside it.
build: deps
	cmake -S . -B build/64 -DKORVAN_BITS=64 -DKORVAN_BUILD32_DIR=$(CURDIR)/build/32 $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake $(CMAKE_FLAGS) >/dev/null
	cmake --build build/64 -j $(JOBS)
	cmake --build build/32 -j $(JOBS)

# Its own build trees, so make and make test never need the benchmark packages.
bench:
	@tools/ensure-deps.sh
	@tools/ensure-deps.sh bench
	cmake -S . -B build/bench/64 -DKORVAN_BITS=64 -DKORVAN_BENCH=ON -DKORVAN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/bench/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake -DKORVAN_BENCH=ON \
	  -DKORVAN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build/bench/64 -j $(JOBS) --target korvan64 korvan_bench libc_variants
	cmake --build build/bench/32 -j $(JOBS) --target korvan32 korvan_bench32
	bench/run.sh build/bench

# The library's objects and the tests, instrumented, in trees of their own.
# The 32-bit code paths (the early processor tests, the generators' scalar
# paths) under the same sanitizers.
asan32: deps
	cmake -S . -B build/asan32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake \
	  -DKORVAN_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	cmake --build build/asan32 -j $(JOBS) --target korvan_tests first_call_test

asan: deps
	cmake -S . -B build/asan -DKORVAN_BITS=64 -DKORVAN_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	cmake --build build/asan -j $(JOBS) --target korvan_tests first_call_test

tsan: deps
	cmake -S . -B build/tsan -DKORVAN_BITS=64 -DKORVAN_SANITIZE=thread $(CMAKE_FLAGS) >/dev/null
	cmake --build build/tsan -j $(JOBS) --target first_call_test

# The fuzz targets need clang's libFuzzer; the library's objects are built
# by clang too, from the same sources.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DKORVAN_BITS=64 -DKORVAN_FUZZ=ON \
	  -DKORVAN_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	cmake --build build/fuzz -j $(JOBS)

test: build asan asan32 tsan fuzz-build
	JOBS=$(JOBS) tools/run-tests.sh build/64 build/32 build/asan build/asan32 build/tsan build/fuzz

# Long runs.  New inputs go to build/fuzz/work/<target>; a crashing input is
# written to tests/fuzz/corpus/<target>/, where, once committed, every later
# make test replays it.
fuzz: fuzz-build
	@for f in build/fuzz/tests/fuzz/*_fuzz; do \
	  t=$$(basename $$f _fuzz); \
	  echo "== $$t, $(FUZZ_SECONDS) s"; \
	  mkdir -p tests/fuzz/corpus/$$t; \
	  mkdir -p build/fuzz/work/$$t; \
	  $$f -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=tests/fuzz/corpus/$$t/ build/fuzz/work/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

install: build
	DESTDIR="$(DESTDIR)" cmake --install build/64 --prefix "$(PREFIX)"
	DESTDIR="$(DESTDIR)" cmake --install build/32 --prefix "$(PREFIX)"

clean:
	rm -rf build
