# make          builds korvan64 and korvan32 and runs korvan-info (64-bit)
# make test     builds everything and runs every test, natively in both builds
#               and on the emulated processors
# make install  builds both and installs them below PREFIX (default /usr/local),
#               staged below DESTDIR when that is set: korvan.h, lib/libkorvan64.so*,
#               lib32/libkorvan32.so*, bin/korvan-info{,32}, the pkg-config files
#               and the CMake package (share/cmake/korvan)
# make bench    builds both in build/bench/{64,32} with the benchmarks and runs
#               them against the C library, libdivide and std::mt19937: prints
#               the table, writes build/bench/table.md and build/bench/strings.png
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build test install deps bench clean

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

test: build
	cd build/64 && ctest --output-on-failure -j $(JOBS)
	cd build/32 && ctest --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install build/64 --prefix "$(PREFIX)"
	DESTDIR="$(DESTDIR)" cmake --install build/32 --prefix "$(PREFIX)"

clean:
	rm -rf build
