// The load entry of a loader that calls one (module handle, reason,
// reserved).  There is nothing to set up or tear down: every piece of state
// starts at its built-in value, so it reports success for every reason.
// The Linux loader calls no such entry; there it is not exported and never
// runs.
#include <stdint.h>

namespace kx {

int32_t load_entry(void * /*module*/, uint32_t /*reason*/, void * /*reserved*/) { return 1; }

}  // namespace kx

#if defined(_WIN32)
// The DLL's entry point itself (linked with --entry: no C runtime start-up
// runs before or after it).  The loader calls it for process attach and
// detach and for thread attach and detach; TRUE lets each go on.  stdcall in
// 32-bit, as the loader calls it; not exported.
extern "C" __attribute__((stdcall)) int DllMain(void *module, unsigned long reason, void *reserved) {
    return kx::load_entry(module, uint32_t(reason), reserved);
}
#endif
