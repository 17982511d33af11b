// Windows only: the exception handlers that let a test call Kx_DebugBreak
// and go on.
#pragma once
#include <windows.h>

namespace kxtest {

// At a breakpoint exception from an INT3 (Windows reports it with the
// instruction pointer still on it; Wine as well), moves past it and says
// true: the handler then continues execution.
inline bool step_over_int3(EXCEPTION_POINTERS *e) {
    if (e->ExceptionRecord->ExceptionCode != EXCEPTION_BREAKPOINT) return false;
#if defined(_WIN64)
    auto &ip = e->ContextRecord->Rip;
#else
    auto &ip = e->ContextRecord->Eip;
#endif
    if (*reinterpret_cast<const unsigned char *>(ip) == 0xCC) ++ip;
    return true;
}

}  // namespace kxtest
