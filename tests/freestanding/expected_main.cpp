// Runs the cases on the build machine, against the library's objects with
// the byte-at-a-time variants for the string exports (so that a wrong
// vector variant is blamed as itself, whatever the build machine binds),
// and writes the header of expected hashes (one per export) that the
// freestanding program compares with: expected_main OUTPUT.
#include <sys/mman.h>

#include <cstdio>

#include "freestanding/cases.h"

int main(int argc, char **argv) {
    if (argc != 2) return 2;
    char *base = static_cast<char *>(
        mmap(nullptr, kxfree::kPages * 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    if (base == MAP_FAILED) return 1;
    const kxfree::Env env = kxfree::env_at(base);
    for (unsigned page : kxfree::kGuardPages)
        if (mprotect(base + page * 4096, 4096, PROT_NONE) != 0) return 1;
    const kxfree::StringFns reference = kxfree::reference_fns();
    kxfree::Sinks sinks;
    kxfree::run(env, sinks, reference);
    for (unsigned e = 0; e < kxfree::kExportCount; ++e)
        if (sinks.count[e] == 0) {
            std::fprintf(stderr, "expected_main: no case calls %s\n", kxfree::export_name(e));
            return 1;
        }
    FILE *out = std::fopen(argv[1], "w");
    if (!out) return 1;
    std::fprintf(out, "// Written by expected_main at build time, on the build machine (level %d).\n",
                 int(InstructionSet()));
    std::fprintf(out, "static const kxfree::Expected kExpected[] = {\n");
    for (unsigned e = 0; e < kxfree::kExportCount; ++e)
        std::fprintf(out, "    {0x%016llxull, %uu},  // %s\n", (unsigned long long)sinks.hash[e], sinks.count[e],
                     kxfree::export_name(e));
    std::fprintf(out, "};\n");
    // The string exports' hashes of each part of the string cases alone.
    std::fprintf(out, "static const kxfree::Expected kExpectedParts[][%u] = {\n", unsigned(kxfree::kExportCount));
    for (const kxfree::StringPart &part : kxfree::kStringParts) {
        kxfree::Sinks alone;
        part.run(env, reference, alone);
        std::fprintf(out, "    {  // %s\n", part.name);
        for (unsigned e = 0; e < kxfree::kExportCount; ++e)
            std::fprintf(out, "        {0x%016llxull, %uu},\n", (unsigned long long)alone.hash[e], alone.count[e]);
        std::fprintf(out, "    },\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
