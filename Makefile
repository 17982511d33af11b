# make       builds korvan64 and korvan32 and runs korvan-info (64-bit)
# make test  builds everything and runs every test, natively in both builds
#            and on the emulated processors
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all build test deps clean

all: build
	build/64/tools/korvan-info

deps:
	@tools/ensure-deps.sh

build: deps
	cmake -S . -B build/64 -DKORVAN_BITS=64 $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake $(CMAKE_FLAGS) >/dev/null
	cmake --build build/64 -j $(JOBS)
	cmake --build build/32 -j $(JOBS)

test: build
	cd build/64 && ctest --output-on-failure -j $(JOBS)
	cd build/32 && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
