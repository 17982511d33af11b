// The three generators seeded from numbers and from arrays, every output
// form: the cases of tests/support/generator_cases.h, which the
// freestanding program runs too.
#include "support/generator_cases.h"
#include "sweep/digest.h"

namespace {

bool random(kxdigest::Sink &sink) {
    kxcases::generator_cases([&](kxcases::Generator, kxcases::Seeding, kxcases::Output, uint64_t v) { sink.add(v); });
    return true;
}

}  // namespace

KXDIGEST_PART(random, random);
