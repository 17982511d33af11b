#include "dispatch/cpu_identity.h"

namespace kx {

namespace {

// The four characters of a CPUID vendor word, as they lie in memory.
constexpr uint32_t chars(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

// Stores w as four bytes in memory order, the order CPUID's text comes in.
void put_word(char *p, uint32_t w) {
    for (unsigned i = 0; i < 4; ++i) p[i] = char(uint8_t(w >> (8 * i)));
}

char *put_text(char *p, const char *text) {
    while (*text) *p++ = *text++;
    return p;
}

char *put_hex2(char *p, int32_t n) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    p[0] = kDigits[(uint32_t(n) >> 4) & 0xF];
    p[1] = kDigits[uint32_t(n) & 0xF];
    return p + 2;
}

// Leaf 0 says CPUID has nothing to tell beyond the vendor.
bool only_vendor(const CpuSource &src, Mode mode) {
    return mode == Mode::k32 && (!src.has_cpuid(src.ctx) || src.cpuid(src.ctx, 0, 0).eax == 0);
}

constexpr uint32_t kBrandLast = 0x80000004u;
constexpr uint32_t kBrandBytes = 48;

}  // namespace

int32_t vendor_code(const CpuidRegs &leaf0) {
    // The word tested is the one that tells each vendor from the others;
    // the first match in this order decides.
    if (leaf0.ecx == chars("ntel")) return kVendorIntel;
    if (leaf0.ecx == chars("cAMD")) return kVendorAmd;
    if (leaf0.ebx == chars("Cent") || leaf0.ebx == chars("VIA ")) return kVendorVia;
    if (leaf0.ebx == chars("Cyri")) return kVendorCyrix;
    if (leaf0.ebx == chars("NexG")) return kVendorNexGen;
    return kVendorOther;
}

int32_t family_number(uint32_t signature) { return int32_t(((signature >> 8) & 0xF) + ((signature >> 20) & 0xFF)); }

int32_t model_number(uint32_t signature) {
    return int32_t(((signature >> 4) & 0xF) + (((signature >> 16) & 0xF) << 4));
}

CpuIdentity identify(const CpuSource &src, Mode mode) {
    CpuIdentity id{kVendorOther, 0, 0};
    if (mode == Mode::k32 && !src.has_cpuid(src.ctx)) return id;
    const CpuidRegs leaf0 = src.cpuid(src.ctx, 0, 0);
    id.vendor = vendor_code(leaf0);
    if (mode == Mode::k32 && leaf0.eax == 0) return id;
    const uint32_t signature = src.cpuid(src.ctx, 1, 0).eax;
    id.family = family_number(signature);
    id.model = model_number(signature);
    return id;
}

int32_t cpu_type(const CpuSource &src, int32_t *vendor, int32_t *family, int32_t *model, Mode mode) {
    const CpuIdentity id = identify(src, mode);
    if (vendor) *vendor = id.vendor;
    if (family) *family = id.family;
    if (model) *model = id.model;
    return 0;
}

char *processor_name(const CpuSource &src, char (&name)[kNameSize], Mode mode) {
    if (only_vendor(src, mode)) {
        // CPUID is missing or says nothing: one of the processors before it.
        *put_text(name, "80386 or 80486") = 0;
        return name;
    }

    if (src.cpuid(src.ctx, 0x80000000u, 0).eax >= kBrandLast) {
        for (uint32_t leaf = 0x80000002u, at = 0; leaf <= kBrandLast; ++leaf, at += 16) {
            const CpuidRegs r = src.cpuid(src.ctx, leaf, 0);
            put_word(name + at, r.eax);
            put_word(name + at + 4, r.ebx);
            put_word(name + at + 8, r.ecx);
            put_word(name + at + 12, r.edx);
        }
    } else {
        const CpuidRegs leaf0 = src.cpuid(src.ctx, 0, 0);
        put_word(name, leaf0.ebx);
        put_word(name + 4, leaf0.edx);
        put_word(name + 8, leaf0.ecx);
        name[12] = 0;
    }

    // The brand is kept as it stands, padding included; a brand that fills
    // all 48 bytes gives up its last character to the suffix.
    uint32_t end = 0;
    while (end < kBrandBytes - 1 && name[end] != 0) ++end;

    const uint32_t signature = src.cpuid(src.ctx, 1, 0).eax;
    char *p = put_text(name + end, " Family ");
    p = put_hex2(p, family_number(signature));
    p = put_text(p, "H Model ");
    p = put_hex2(p, model_number(signature));
    p = put_text(p, "H");
    p[0] = p[1] = p[2] = 0;
    return name;
}

}  // namespace kx
