# korvan32.dll with Debian's mingw-w64 (the posix thread model, whose
# std::thread the tests use): i686 code with no SSE at all, as the Linux
# 32-bit build (cmake/i686-linux.cmake).  The tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(KORVAN_BITS 32 CACHE STRING "" FORCE)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_C_FLAGS_INIT "-march=i686 -mtune=generic -mno-mmx -mno-sse -mfpmath=387")
set(CMAKE_CXX_FLAGS_INIT "-march=i686 -mtune=generic -mno-mmx -mno-sse -mfpmath=387")
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
