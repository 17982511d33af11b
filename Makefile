# make          builds korvan64 and korvan32 and runs korvan-info (64-bit)
# make test     builds everything and runs every test, natively in both builds
#               and on the emulated processors
# make install  builds both and installs them below PREFIX (default /usr/local),
#               staged below DESTDIR when that is set: korvan.h, lib/libkorvan64.so*,
#               lib32/libkorvan32.so*, bin/korvan-info{,32}, the pkg-config files
#               and the CMake package (share/cmake/korvan)
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build test install deps clean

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

test: build
	cd build/64 && ctest --output-on-failure -j $(JOBS)
	cd build/32 && ctest --output-on-failure -j $(JOBS)

install: build
	DESTDIR="$(DESTDIR)" cmake --install build/64 --prefix "$(PREFIX)"
	DESTDIR="$(DESTDIR)" cmake --install build/32 --prefix "$(PREFIX)"

clean:
	rm -rf build
