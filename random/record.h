// Where a generator record lives inside the memory a caller hands over.
//
// A record is placed at the given pointer rounded down to a multiple of 16,
// plus 16.  Its vector fields are then 16-byte aligned wherever the buffer
// starts, and the record still lies inside a buffer of sizeof(Record) + 16
// bytes: rounding down loses at most 15 bytes, and 16 come back.
#pragma once
#include <stdint.h>

namespace kx {

inline constexpr uintptr_t kRecordAlign = 16;

// The record inside the buffer that starts at p.
template <typename Record>
inline Record *place_record(void *p) {
    static_assert(alignof(Record) <= kRecordAlign);
    return reinterpret_cast<Record *>((reinterpret_cast<uintptr_t>(p) & ~(kRecordAlign - 1)) + kRecordAlign);
}

// Bytes a caller's buffer needs to hold a Record at any alignment.
template <typename Record>
inline constexpr uintptr_t kRecordBufferSize = sizeof(Record) + kRecordAlign;

// A library-owned instance: the buffer is 16-byte aligned, so its record
// sits right after the 16 leading bytes.  A constinit instance of this is
// all zero at load and lives in .bss.
template <typename Record>
struct alignas(kRecordAlign) RecordBuffer {
    unsigned char lead[kRecordAlign];
    Record record;
};

}  // namespace kx
