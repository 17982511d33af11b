// The library-owned generator instances and the exports that work on them.
// Each instance is constinit and all zero, so it sits in .bss and nothing
// runs at load.  A seeding stores the level that picks the instance's path
// (random/paths.h).
#include "dispatch/pic_address.h"
#include "korvan.h"
#include "random/mersenne.h"
#include "random/mother.h"
#include "random/sfmt.h"

namespace kx {

// korvan32 finds each instance by a call to the next instruction
// (dispatch/pic_address.h).
#if KX_PIC_ADDRESS_BY_CALL
#define KX_INSTANCE(Record, name)                                                              \
    KX_KERNEL_HIDDEN constinit RecordBuffer<Record> name __asm__("kx_" #name){};               \
    inline RecordBuffer<Record> *name##_address() {                                            \
        unsigned char *record;                                                                 \
        KX_PIC_ADDRESS("kx_" #name, kRecordAlign, record);                                     \
        record = static_cast<unsigned char *>(__builtin_assume_aligned(record, kRecordAlign)); \
        return reinterpret_cast<RecordBuffer<Record> *>(record - kRecordAlign);                \
    }
#else
#define KX_INSTANCE(Record, name)                           \
    KX_KERNEL_HIDDEN constinit RecordBuffer<Record> name{}; \
    inline RecordBuffer<Record> *name##_address() { return &name; }
#endif

// The instances have external (hidden) linkage: the compiler then takes a
// pointer it cannot trace, such as the one the call and pop make, as one
// that may point into them.
KX_INSTANCE(MersenneState, mersenne_instance)
KX_INSTANCE(MotherState, mother_instance)
// 1536 bytes, the block size the SFMT seedings ask for.
static_assert(sizeof(RecordBuffer<SfmtRecord>) == kSfmtBlockBytes);
KX_INSTANCE(SfmtRecord, sfmt_instance)

}  // namespace kx

extern "C" {

KORVAN_API void MersenneRandomInitD(uint32_t seed) {
    kx::mersenne_init(kx::mersenne_instance_address(), seed, kx::seeding_level());
}
KORVAN_API void MersenneRandomInitByArrayD(const uint32_t *seeds, int32_t count) {
    kx::mersenne_init_by_array(kx::mersenne_instance_address(), seeds, count, kx::seeding_level());
}
KORVAN_API double MersenneRandomD(void) { return kx::mersenne_double(kx::mersenne_instance_address()); }
KORVAN_API int32_t MersenneIRandomD(int32_t min, int32_t max) {
    return kx::mersenne_irandom(kx::mersenne_instance_address(), min, max);
}
KORVAN_API int32_t MersenneIRandomXD(int32_t min, int32_t max) {
    return kx::mersenne_irandomx(kx::mersenne_instance_address(), min, max);
}
KORVAN_API uint32_t MersenneBRandomD(void) { return kx::mersenne_bits(kx::mersenne_instance_address()); }

KORVAN_API void MotherRandomInitD(uint32_t seed) {
    kx::mother_init(kx::mother_instance_address(), seed, kx::seeding_level());
}
KORVAN_API double MotherRandomD(void) { return kx::mother_double(kx::mother_instance_address()); }
KORVAN_API int32_t MotherIRandomD(int32_t min, int32_t max) {
    return kx::mother_irandom(kx::mother_instance_address(), min, max);
}
KORVAN_API uint32_t MotherBRandomD(void) { return kx::mother_bits(kx::mother_instance_address()); }

KORVAN_API void SFMTgenRandomInitD(uint32_t seed, int32_t combine) {
    kx::sfmt_seed(kx::sfmt_instance_address(), kx::kSfmtBlockBytes, seed, combine, kx::seeding_level());
}
KORVAN_API void SFMTgenRandomInitByArrayD(const uint32_t *seeds, int32_t count, int32_t combine) {
    kx::sfmt_seed_by_array(kx::sfmt_instance_address(), kx::kSfmtBlockBytes, seeds, count, combine,
                           kx::seeding_level());
}
KORVAN_API double SFMTgenRandomD(void) { return kx::sfmt_double(kx::sfmt_instance_address()); }
KORVAN_API int32_t SFMTgenIRandomD(int32_t min, int32_t max) {
    return kx::sfmt_irandom(kx::sfmt_instance_address(), min, max);
}
KORVAN_API int32_t SFMTgenIRandomXD(int32_t min, int32_t max) {
    return kx::sfmt_irandomx(kx::sfmt_instance_address(), min, max);
}
KORVAN_API uint32_t SFMTgenBRandomD(void) { return kx::sfmt_next(kx::sfmt_instance_address()); }

}  // extern "C"
