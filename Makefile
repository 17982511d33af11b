# make          builds korvan64 and korvan32 (shared and static) and runs
#               korvan-info (64-bit); needs only cmake, make, g++, g++-multilib
# make lib64    builds korvan64 alone and runs its korvan-info; needs no
#               g++-multilib
# make configure  only configures the trees $(BUILD)/64 and $(BUILD)/32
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
#               the pkg-config files, the CMake package (share/cmake/korvan),
#               the manual pages korvan-info(1), korvan-info32(1), korvan(3)
#               and share/doc/korvan/{LICENSE,CHANGELOG.md};
#               LIBDIR64 and LIBDIR32 (default lib, lib32) name the library
#               directories below PREFIX, one per tree
# make uninstall  removes what make install put below the same PREFIX and DESTDIR
# make package  writes the Debian packages build/libkorvan64-1_<version>_amd64.deb,
#               lib32korvan32-1_..., libkorvan-dev_..., korvan-tools_... from
#               the trees build/package/{64,32}
# make bench    builds both in build/bench/{64,32} with the benchmarks and runs
#               them against the C library, libdivide, std::mt19937 and plain
#               loops (about a minute and a half once built): prints the table,
#               rewrites docs/bench/table.md, docs/bench/strings.png and the
#               headline in docs/bench/README.md
# make fuzz     runs each fuzz target for FUZZ_SECONDS (default 60)
# make format   lays out every C and C++ file as .clang-format says
#               (tools/check-format.sh without --fix only reports)
# make windows  builds build/win64/korvan64.dll and build/win32/korvan32.dll
#               with their import libraries for MinGW (korvan64.dll.a,
#               korvan32.dll.a) and MSVC (korvan64.lib, korvan32.lib), .def
#               files and korvan-info.exe, with mingw-w64 and llvm-dlltool;
#               make test also runs their tests under Wine, in the prefix
#               build/wine
# make windows-package  writes build/korvan-<version>-windows.zip of both
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
BUILD ?= build
LIBDIR64 ?= lib
LIBDIR32 ?= lib32
PREFIX ?= /usr/local
DESTDIR ?=
FUZZ_SECONDS ?= 60

.PHONY: all build configure lib64 check test install uninstall package deps deps64 test-deps bench clean \
  asan asan32 tsan fuzz-build fuzz format windows windows-deps windows-tests windows-package check-flags

all: build
	$(BUILD)/64/tools/korvan-info

deps:
	@tools/ensure-deps.sh build

test-deps:
	@tools/ensure-deps.sh test

windows-deps:
	@tools/ensure-deps.sh windows

deps64:
	@tools/ensure-deps.sh build64

# The two trees install their libraries into directories of their own: a
# CMAKE_INSTALL_LIBDIR in CMAKE_FLAGS would put both in one.
check-flags:
	@case "$(CMAKE_FLAGS)" in *CMAKE_INSTALL_LIBDIR*) \
	  echo "CMAKE_FLAGS sets CMAKE_INSTALL_LIBDIR for both trees: give LIBDIR64=... LIBDIR32=... instead" >&2; \
	  exit 2;; esac

# The trees build their tests only for make test (which needs GoogleTest);
# make and make install configure them without.  The 64-bit tree's install
# test installs the 32-bit tree beside it; its package test unpacks the
# package make package wrote.
KORVAN_TESTS = OFF
test: KORVAN_TESTS = ON
TEST_TREE_FLAGS = -DKORVAN_BUILD32_DIR=$(abspath $(BUILD))/32 -DKORVAN_PACKAGE_DIR=$(abspath $(BUILD))
CONFIGURE64 = cmake -S . -B $(BUILD)/64 -DKORVAN_BITS=64 -DKORVAN_TESTS=$(KORVAN_TESTS) \
  -DCMAKE_INSTALL_LIBDIR=$(LIBDIR64) $(if $(filter ON,$(KORVAN_TESTS)),$(TEST_TREE_FLAGS)) $(CMAKE_FLAGS) >/dev/null
# CMake reads the toolchain file on a tree's first configure only, and would
# call it unused on every later one.
configure: deps check-flags
	$(CONFIGURE64)
	cmake -S . -B $(BUILD)/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake --no-warn-unused-cli \
	  -DKORVAN_TESTS=$(KORVAN_TESTS) -DCMAKE_INSTALL_LIBDIR=$(LIBDIR32) $(CMAKE_FLAGS) >/dev/null

build: configure
	cmake --build $(BUILD)/64 -j $(JOBS)
	cmake --build $(BUILD)/32 -j $(JOBS)

# For a machine without g++-multilib: the 64-bit library, archive and tool.
lib64: deps64 check-flags
	$(CONFIGURE64)
	cmake --build $(BUILD)/64 -j $(JOBS)
	$(BUILD)/64/tools/korvan-info

# The quick tier, in the trees make test uses: only the two unit suites and
# the first-call tests are built and run, natively.
CHECK_TARGETS = korvan_tests first_call_test
check: KORVAN_TESTS = ON
check: test-deps configure
	cmake --build $(BUILD)/64 -j $(JOBS) --target $(CHECK_TARGETS)
	cmake --build $(BUILD)/32 -j $(JOBS) --target $(CHECK_TARGETS)
	cd $(BUILD)/64 && ctest -j $(JOBS) -R '^(unit(\..*)?|first_call)$$' --output-on-failure
	cd $(BUILD)/32 && ctest -j $(JOBS) -R '^(unit(\..*)?|first_call)$$' --output-on-failure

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
WINDOWS_CMAKE = -DKORVAN_WINEPREFIX=$(CURDIR)/build/wine -DKORVAN_TESTS=$(KORVAN_TESTS) \
  -DKORVAN_WINDOWS_PACKAGE=$(CURDIR)/$(WINDOWS_PACKAGE)
windows: deps windows-deps
	cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake --no-warn-unused-cli $(WINDOWS_CMAKE) \
	  -DKORVAN_LINUX_DIGEST=$(CURDIR)/build/64/tests/sweep/korvan_digest $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake --no-warn-unused-cli $(WINDOWS_CMAKE) \
	  -DKORVAN_LINUX_DIGEST=$(CURDIR)/build/32/tests/sweep/korvan_digest $(CMAKE_FLAGS) >/dev/null
	cmake --build build/win64 -j $(JOBS) --target korvan64 korvan-info
	cmake --build build/win32 -j $(JOBS) --target korvan32 korvan-info

# The zip for Windows users: both DLLs, their MSVC and MinGW import
# libraries, korvan-info, the headers, LICENSE and a README.
VERSION := $(shell awk '/^project.korvan VERSION/ { print $$3 }' CMakeLists.txt)
WINDOWS_PACKAGE = build/korvan-$(VERSION)-windows.zip
windows-package: windows
	tools/windows-package.sh $(VERSION) build/win64 build/win32 $(WINDOWS_PACKAGE)

windows-tests: KORVAN_TESTS = ON
windows-tests: test-deps windows-package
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
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)/64 --prefix "$(PREFIX)"
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)/32 --prefix "$(PREFIX)"

format:
	tools/check-format.sh --fix
uninstall: build
	DESTDIR="$(DESTDIR)" tools/uninstall.sh cmake "$(PREFIX)" $(BUILD)/64 $(BUILD)/32

# Trees of their own for /usr: korvan64 in Debian's multiarch directory,
# korvan32 in the biarch one (/usr/lib32), as Debian's lib32 packages; the
# packages are written by tools/make-debs.sh.
package: deps
	cmake -S . -B build/package/64 -DKORVAN_BITS=64 -DKORVAN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_INSTALL_LIBDIR=lib/x86_64-linux-gnu $(CMAKE_FLAGS) >/dev/null
	cmake -S . -B build/package/32 -DCMAKE_TOOLCHAIN_FILE=cmake/i686-linux.cmake --no-warn-unused-cli \
	  -DKORVAN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_LIBDIR=lib32 $(CMAKE_FLAGS) >/dev/null
	cmake --build build/package/64 -j $(JOBS)
	cmake --build build/package/32 -j $(JOBS)
	tools/make-debs.sh $(VERSION) build/package/64 build/package/32 build

clean:
	rm -rf build
