// Who made the processor, its family and model numbers and its readable
// name: plain code over a CpuSource, with the 32-bit and 64-bit rules both
// available in either build so the tests can check each set of rules.
#pragma once
#include <stdint.h>

#include "dispatch/cpu_source.h"
#include "dispatch/level.h"

namespace kx {

// Vendor codes of CpuType.
enum VendorCode : int32_t {
    kVendorOther = 0,
    kVendorIntel = 1,
    kVendorAmd = 2,
    kVendorVia = 3,
    kVendorCyrix = 4,
    kVendorNexGen = 5,
};

struct CpuIdentity {
    int32_t vendor;
    int32_t family;  // base family + extended family, whatever the base
    int32_t model;   // base model + 16 * extended model, whatever the family
};

// The vendor code of a processor whose CPUID leaf 0 answered leaf0.
int32_t vendor_code(const CpuidRegs &leaf0);

// Family and model from the signature (EAX of CPUID leaf 1).
int32_t family_number(uint32_t signature);
int32_t model_number(uint32_t signature);

// All zero without CPUID; family and model stay zero when leaf 0 reports no
// leaf above it (32-bit rules; the 64-bit rules always read leaves 0 and 1).
CpuIdentity identify(const CpuSource &src, Mode mode = kNativeMode);

// CpuType over src: writes through the non-null pointers, returns 0.
int32_t cpu_type(const CpuSource &src, int32_t *vendor, int32_t *family, int32_t *model, Mode mode = kNativeMode);

// Room for the longest name: 47 brand bytes, the 21-character suffix and
// three zeros, with some to spare.
inline constexpr uint32_t kNameSize = 80;

// Writes the name text of the processor src describes into name and returns
// name.  Writes the text, its terminator and, after a family and model
// suffix, two more zeros; the bytes after those keep what they held.
char *processor_name(const CpuSource &src, char (&name)[kNameSize], Mode mode = kNativeMode);

}  // namespace kx
