# make          builds korvan64 and korvan32 (shared and static) and runs
#               korvan-info (64-bit); needs only cmake, make, g++, g++-multilib
# make test     builds everything and runs every test: natively in both builds
#               (the 64-bit one also under valgrind), on the emulated
#               processors, under AddressSanitizer + UndefinedBehaviorSanitizer
#               (both builds) and ThreadSanitizer, and each fuzz target briefly
#               over its corpus
# make check    the quick tier: builds and runs, natively, the unit suites
#               and the first-call tests of both builds (about a minute on
#               2 cores after a change to one kernel); make test is the full run
# make install  builds both and installs them below PREFIX (default /usr/local),
#               staged below DESTDIR when that is set: korvan.h, korvan.hpp,
#               lib/libkorvan64.{so*,a}, lib32/libkorvan32.{so*,a}, bin/korvan-info{,32},
#               the pkg-config files, the CMake package (share/cmake/korvan)
#               and share/doc/korvan/{LICENSE,CHANGELOG.md}
# make uninstall  removes what make install put below the same PREFIX and DESTDIR
# make package  writes the Debian package build/korvan_<version>_amd64.deb of
#               both builds, from the trees build/package/{64,32}
# make bench    builds both in build/bench/{64,32} with the benchmarks and runs
#               them against the C library, libdivide, std::mt19937 and plain
#               loops (about a minute and a half once built): prints the table,
#               rewrites docs/bench/table.md, docs/bench/strings.png and the
#               headline in docs/bench/README.md
# make fuzz     runs each fuzz target for FUZZ_SECONDS (default 60)
# make format   lays out every C and C++ file as .clang-format says
#               (tools/check-format.sh without --fix only reports)
# make windows  builds build/win64/korvan64.dll and build/win32/korvan32.dll
#               with their import libraries (korvan64.dll.a, korvan32.dll.a)
#               and .def files, with mingw-w64; make test also runs their
#               tests under Wine, in the prefix build/wine
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
DESTDIR ?=
FUZZ_SECONDS ?= 60

.PHONY: all build check test install uninstall package deps test-deps bench clean asan asan32 tsan \
  fuzz-build fuzz format windows windows-deps windows-tests

all: build
	build/64/tools/korvan-info

deps:
	@tools/ensure-deps.sh build

test-deps:
	@tools/ensure-deps.sh test

windows-deps:
	@tools/ensure-deps.sh windows

# The trees build their tests only for make test (which needs GoogleTest);
# make and make install configure them without.  The 64-bit tree's install
# test installs the 32-bit tree beside it; its package test unpacks the
# package make package wrote.
KORVAN_TESTS = OFF
test: KORVAN_TESTS = ON
configure = \
	cmake -S . -B build/64 -DKORVAN_BITS=64 -DKORVAN_TESTS=$(KORVAN_TESTS) \
	  -DKORVAN_BUILD32_DIR=$(CURDIR)/build/32 -DKORVAN_PACKAGE_DIR=$(CURDIR)/build $(CMAKE_FLAGS) >/dev/null && \
	cmake -S . -B build/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake -DKORVAN_TESTS=$(KORVAN_TESTS) \
	  $(CMAKE_FLAGS) >/dev/null
build: deps
	$(configure)
	cmake --build build/64 -j $(JOBS)
	cmake --build build/32 -j $(JOBS)

# The quick tier, in the trees make test uses: only the two unit suites and
# the first-call tests are built and run, natively.
CHECK_TARGETS = korvan_tests first_call_test
check: KORVAN_TESTS = ON
check: deps test-deps
	$(configure)
	cmake --build build/64 -j $(JOBS) --target $(CHECK_TARGETS)
	cmake --build build/32 -j $(JOBS) --target $(CHECK_TARGETS)
	cd build/64 && ctest -j $(JOBS) -R '^(unit(\..*)?|first_call)$$' --output-on-failure
	cd build/32 && ctest -j $(JOBS) -R '^(unit(\..*)?|first_call)$$' --output-on-failure

# Its own build trees, so make and make test never need the benchmark packages.
bench:
	@tools/ensure-deps.sh build
	@tools/ensure-deps.sh bench
	cmake -S . -B build/bench/64 -DKORVAN_BITS=64 -DKORVAN_BENCH=ON -DKORVAN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/bench/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake -DKORVAN_BENCH=ON \
	  -DKORVAN_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build/bench/64 -j $(JOBS) --target korvan64 korvan_bench
	cmake --build build/bench/32 -j $(JOBS) --target korvan32 korvan_bench
	bench/run.sh build/bench

# The library's objects and the tests, instrumented, in trees of their own.
# The 32-bit code paths (the early processor tests, the generators' scalar
# paths) under the same sanitizers.
asan32: deps test-deps
	cmake -S . -B build/asan32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake \
	  -DKORVAN_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	cmake --build build/asan32 -j $(JOBS) --target korvan_tests first_call_test

asan: deps test-deps
	cmake -S . -B build/asan -DKORVAN_BITS=64 -DKORVAN_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	cmake --build build/asan -j $(JOBS) --target korvan_tests first_call_test

tsan: deps test-deps
	cmake -S . -B build/tsan -DKORVAN_BITS=64 -DKORVAN_SANITIZE=thread $(CMAKE_FLAGS) >/dev/null
	cmake --build build/tsan -j $(JOBS) --target first_call_test

# The fuzz targets need clang's libFuzzer; the library's objects are built
# by clang too, from the same sources.
fuzz-build: deps test-deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -DKORVAN_BITS=64 -DKORVAN_FUZZ=ON \
	  -DKORVAN_SANITIZE=address,undefined $(CMAKE_FLAGS) >/dev/null
	cmake --build build/fuzz -j $(JOBS)

# Both Windows trees share one Wine prefix (about 1.3 GB once made); their
# digests are compared with the Linux trees' (make build).
# make windows builds the DLLs only; the tests are configured for make test.
WINDOWS_CMAKE = -DKORVAN_WINEPREFIX=$(CURDIR)/build/wine -DKORVAN_TESTS=$(KORVAN_TESTS)
windows: deps windows-deps
	cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake $(WINDOWS_CMAKE) \
	  -DKORVAN_LINUX_DIGEST=$(CURDIR)/build/64/tests/sweep/korvan_digest $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake $(WINDOWS_CMAKE) \
	  -DKORVAN_LINUX_DIGEST=$(CURDIR)/build/32/tests/sweep/korvan_digest $(CMAKE_FLAGS) >/dev/null
	cmake --build build/win64 -j $(JOBS) --target korvan64
	cmake --build build/win32 -j $(JOBS) --target korvan32

windows-tests: KORVAN_TESTS = ON
windows-tests: test-deps windows
	cmake --build build/win64 -j $(JOBS)
	cmake --build build/win32 -j $(JOBS)

test: test-deps build package asan asan32 tsan fuzz-build windows-tests
	JOBS=$(JOBS) tools/run-tests.sh build/64 build/32 build/asan build/asan32 build/tsan build/fuzz \
	  build/win64 build/win32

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

format:
	tools/check-format.sh --fix
uninstall: build
	DESTDIR="$(DESTDIR)" tools/uninstall.sh cmake "$(PREFIX)" build/64 build/32

# Trees of their own for /usr, the libraries in Debian's multiarch directories.
package: deps
	cmake -S . -B build/package/64 -DKORVAN_BITS=64 -DKORVAN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu -DKORVAN_PACKAGE_BUILD32_DIR=$(CURDIR)/build/package/32 \
	  $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/package/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake -DKORVAN_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib/i386-linux-gnu $(CMAKE_FLAGS) >/dev/null
	cmake --build build/package/64 -j $(JOBS)
	cmake --build build/package/32 -j $(JOBS)
	cd build/package/64 && cpack -B $(CURDIR)/build
	@rm -rf build/_CPack_Packages

clean:
	rm -rf build
