// Vendor, family, model and name over tables of fake processors.  The CPUID
// words are those of real processors (their published CPUID dumps) where
// one shows the case, edited only where no real processor does.
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "dispatch/cpu_identity.h"
#include "support/fake_cpu.h"

using kx::CpuidRegs;
using kx::Mode;
using kxtest::FakeCpu;

namespace {

uint32_t word_at(const char *p) {
    uint32_t w = 0;
    for (int i = 3; i >= 0; --i) w = w << 8 | uint8_t(p[i]);
    return w;
}

// A processor: its 12-byte vendor identification, highest leaf, signature,
// and either a 48-byte brand (with the brand leaves) or what its leaf
// 0x80000000 answers when it has none.
struct Processor {
    const char *vendor;
    uint32_t max_leaf;
    uint32_t signature;
    std::string brand;  // empty: no brand leaves
    uint32_t ext_max = 0x80000008;
};

FakeCpu fake(const Processor &p) {
    FakeCpu c;
    c.leaf(0, {p.max_leaf, word_at(p.vendor), word_at(p.vendor + 8), word_at(p.vendor + 4)});
    c.leaf(1, {p.signature, 0, 0, 0});
    c.leaf(0x80000000, {p.ext_max, 0, 0, 0});
    if (!p.brand.empty()) {
        char b[48] = {};
        std::memcpy(b, p.brand.data(), std::min<size_t>(p.brand.size(), 48));
        for (uint32_t i = 0; i < 3; ++i)
            c.leaf(0x80000002 + i,
                   {word_at(b + 16 * i), word_at(b + 16 * i + 4), word_at(b + 16 * i + 8), word_at(b + 16 * i + 12)});
    }
    return c;
}

// Right-justified, as early Pentium 4 brands are, and space-padded to the
// right, as AMD's are: both paddings stay in the name.
std::string right_justified(const std::string &s) { return std::string(47 - s.size(), ' ') + s; }
std::string space_padded(const std::string &s) { return s + std::string(47 - s.size(), ' '); }

struct Case {
    const char *what;
    Processor cpu;
    int32_t vendor, family, model;
    std::string name;
};

// GCC 12, optimising, takes the strings on this table's unwinding path
// for uninitialised: a false report.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
std::vector<Case> cases() {
    const std::string p4 = right_justified("Intel(R) Pentium(R) 4 CPU 2.40GHz");
    const std::string ryzen = space_padded("AMD Ryzen 7 1800X Eight-Core Processor");
    const std::string no_zero(48, 'x');
    return {
        {"coffee_lake_model_14_ext_9",
         {"GenuineIntel", 0x16, 0x000906EA, "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz"},
         1,
         6,
         158,
         "Intel(R) Core(TM) i7-8700K CPU @ 3.70GHz Family 06H Model 9EH"},
        {"pentium4_leading_spaces_kept", {"GenuineIntel", 2, 0x00000F27, p4}, 1, 15, 2, p4 + " Family 0FH Model 02H"},
        {"pentium2_no_extended_leaves",  // leaf 0x80000000 answers leaf 2
         {"GenuineIntel", 2, 0x00000652, "", 0x03020101},
         1,
         6,
         5,
         "GenuineIntel Family 06H Model 05H"},
        {"zen_family_15_ext_8_trailing_spaces_kept",
         {"AuthenticAMD", 0xD, 0x00800F11, ryzen},
         2,
         23,
         1,
         ryzen + " Family 17H Model 01H"},
        {"athlon64_ext_model",
         {"AuthenticAMD", 1, 0x00020F32, "AMD Athlon(tm) 64 X2 Dual Core Processor 4800+"},
         2,
         15,
         35,
         "AMD Athlon(tm) 64 X2 Dual Core Processor 4800+ Family 0FH Model 23H"},
        {"via_nano_centaur",
         {"CentaurHauls", 0xA, 0x000006F2, "VIA Nano processor U2250 (1.6GHz Capable)"},
         3,
         6,
         15,
         "VIA Nano processor U2250 (1.6GHz Capable) Family 06H Model 0FH"},
        // The other identification VIA uses, on an Esther signature.
        {"via_vendor_string",
         {"VIA VIA VIA ", 1, 0x000006A9, "VIA Esther processor 1500MHz"},
         3,
         6,
         10,
         "VIA Esther processor 1500MHz Family 06H Model 0AH"},
        {"cyrix_6x86mx_vendor_then_suffix",
         {"CyrixInstead", 1, 0x00000600, "", 0},
         4,
         6,
         0,
         "CyrixInstead Family 06H Model 00H"},
        {"nexgen", {"NexGenDriven", 1, 0x00000520, "", 0}, 5, 5, 2, "NexGenDriven Family 05H Model 02H"},
        {"hygon_unknown",
         {"HygonGenuine", 0xD, 0x00900F01, space_padded("Hygon C86 7185 32-core Processor")},
         0,
         24,
         0,
         space_padded("Hygon C86 7185 32-core Processor") + " Family 18H Model 00H"},
        {"transmeta_genu_but_not_intel",
         {"GenuineTMx86", 1, 0x00000543, "Transmeta(tm) Crusoe(tm) Processor TM5800"},
         0,
         5,
         4,
         "Transmeta(tm) Crusoe(tm) Processor TM5800 Family 05H Model 04H"},
        // A hypervisor-style identification: its zero bytes end the text.
        {"kvm_vendor_with_zeros",
         {"KVMKVMKVM\0\0\0", 1, 0x000006E8, "", 0x80000001},
         0,
         6,
         14,
         "KVMKVMKVM Family 06H Model 0EH"},
        {"family_above_255_low_8_bits",
         {"AuthenticAMD", 1, 0x0FFF0FF0, "", 0x80000001},
         2,
         270,
         255,
         "AuthenticAMD Family 0EH Model FFH"},
        {"brand_without_zero_loses_48th_char",
         {"GenuineIntel", 1, 0x00000F27, no_zero},
         1,
         15,
         2,
         std::string(47, 'x') + " Family 0FH Model 02H"},
        {"highest_extended_leaf_0x80000003",
         {"GenuineIntel", 1, 0x00000F27, "Intel(R) Pentium(R) 4 CPU", 0x80000003},
         1,
         15,
         2,
         "GenuineIntel Family 0FH Model 02H"},
    };
}
#pragma GCC diagnostic pop

TEST(CpuIdentity, FakeProcessorsUnderBothRules) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.what);
        for (Mode mode : {Mode::k32, Mode::k64}) {
            SCOPED_TRACE(mode == Mode::k32 ? "32-bit rules" : "64-bit rules");
            const FakeCpu cpu = fake(c.cpu);
            const kx::CpuIdentity id = kx::identify(cpu.source(), mode);
            EXPECT_EQ(id.vendor, c.vendor);
            EXPECT_EQ(id.family, c.family);
            EXPECT_EQ(id.model, c.model);

            char name[kx::kNameSize];
            std::memset(name, 0x7F, sizeof name);
            EXPECT_EQ(kx::processor_name(cpu.source(), name, mode), name);
            EXPECT_EQ(std::string(name), c.name);
            // The terminator and two more zeros; nothing beyond is written.
            const size_t n = c.name.size();
            EXPECT_LE(n, 68u);
            EXPECT_EQ(name[n + 1], 0);
            EXPECT_EQ(name[n + 2], 0);
            for (size_t i = n + 3; i < sizeof name; ++i) ASSERT_EQ(name[i], 0x7F) << "byte " << i;
        }
    }
}

// Each call writes its text from the start; a shorter name after a longer one
// is still whole.
TEST(CpuIdentity, NameRewrittenFromTheStart) {
    char name[kx::kNameSize];
    const FakeCpu longer = fake({"GenuineIntel", 1, 0x00000F27, std::string(48, 'x')});
    const FakeCpu shorter = fake({"CyrixInstead", 1, 0x00000600, "", 0});
    kx::processor_name(longer.source(), name);
    kx::processor_name(shorter.source(), name);
    EXPECT_STREQ(name, "CyrixInstead Family 06H Model 00H");
}

// Processors before CPUID, and one whose leaf 0 reports nothing above it:
// the 32-bit rules never read leaf 1 there, the 64-bit rules always do.
TEST(CpuIdentity, NoCpuidAndHighestLeafZero) {
    FakeCpu none = fake({"GenuineIntel", 1, 0x00000435, ""});
    none.has_cpuid = false;
    char name[kx::kNameSize];
    std::memset(name, 0x7F, sizeof name);
    const kx::CpuIdentity id = kx::identify(none.source(), Mode::k32);
    EXPECT_EQ(id.vendor, 0);
    EXPECT_EQ(id.family, 0);
    EXPECT_EQ(id.model, 0);
    EXPECT_STREQ(kx::processor_name(none.source(), name, Mode::k32), "80386 or 80486");
    EXPECT_EQ(name[15], 0x7F) << "nothing is written after the terminator";
    EXPECT_EQ(none.cpuid_calls, 0u);

    FakeCpu leaf0_only = fake({"GenuineIntel", 0, 0x00000435, "Intel486 DX4"});
    const kx::CpuIdentity id0 = kx::identify(leaf0_only.source(), Mode::k32);
    EXPECT_EQ(id0.vendor, 1);
    EXPECT_EQ(id0.family, 0);
    EXPECT_EQ(id0.model, 0);
    EXPECT_STREQ(kx::processor_name(leaf0_only.source(), name, Mode::k32), "80386 or 80486");

    const kx::CpuIdentity id64 = kx::identify(leaf0_only.source(), Mode::k64);
    EXPECT_EQ(id64.family, 4);
    EXPECT_EQ(id64.model, 3);
    EXPECT_STREQ(kx::processor_name(leaf0_only.source(), name, Mode::k64), "Intel486 DX4 Family 04H Model 03H");
}

TEST(CpuIdentity, CpuTypeSkipsNullPointers) {
    const FakeCpu cpu = fake({"AuthenticAMD", 0xD, 0x00800F11, ""});
    EXPECT_EQ(kx::cpu_type(cpu.source(), nullptr, nullptr, nullptr), 0);

    int32_t vendor = -7, family = -7, model = -7;
    EXPECT_EQ(kx::cpu_type(cpu.source(), nullptr, nullptr, &model), 0);
    EXPECT_EQ(model, 1);
    EXPECT_EQ(vendor, -7);
    EXPECT_EQ(family, -7);

    EXPECT_EQ(kx::cpu_type(cpu.source(), &vendor, &family, nullptr), 0);
    EXPECT_EQ(vendor, 2);
    EXPECT_EQ(family, 23);

    FakeCpu none = cpu;
    none.has_cpuid = false;
    vendor = family = model = -7;
    EXPECT_EQ(kx::cpu_type(none.source(), &vendor, &family, &model, Mode::k32), 0);
    EXPECT_EQ(vendor, 0);
    EXPECT_EQ(family, 0);
    EXPECT_EQ(model, 0);
}

}  // namespace
