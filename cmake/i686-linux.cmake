# The 32-bit build: i686 code with no SSE at all, so that everything but the
# routines that carry their own target attribute runs on a Pentium II.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(KORVAN_BITS 32 CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_INIT "-m32 -march=i686 -mtune=generic -mno-mmx -mno-sse -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-m32 -march=i686 -mtune=generic -mno-mmx -mno-sse -mfpmath=387")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
