# The 32-bit build: i686 code with no SSE at all for the tests and tools (the
# host's C library needs a Pentium II anyway).  The library's own code is
# built for the 80386 on top of these flags (KORVAN_CODE_FLAGS in
# CMakeLists.txt), so that everything but the routines that carry their own
# target attribute runs on every x86 processor.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVAN_BITS 32 CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_INIT "-m32 -march=i686 -mtune=generic -mno-mmx -mno-sse -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=i686 -mtune=generic -mno-mmx -mno-sse -mfpmath=387")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
