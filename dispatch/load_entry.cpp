// The load entry of a loader that calls one (module handle, reason,
// reserved).  There is nothing to set up or tear down: every piece of state
// starts at its built-in value, so it reports success for every reason.
// The Linux loader calls no such entry; it is kept for the platforms whose
// loaders do, and not exported.
#include <stdint.h>

namespace kx {

int32_t load_entry(void * /*module*/, uint32_t /*reason*/, void * /*reserved*/) { return 1; }

}  // namespace kx
