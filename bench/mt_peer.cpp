// std::mt19937 and the standard distributions, the peers of the generators.
// Built once per flag set (KX_MT_SUFFIX names the set), so the same source
// shows what the compiler makes of it at -O2 and at -O3 -march=native.
#include <random>

#include "harness.h"

#define KX_CAT2(a, b) a##b
#define KX_CAT(a, b) KX_CAT2(a, b)
#define KX_MT(name) KX_CAT(name, KX_MT_SUFFIX)

namespace kxb {
namespace {

// One engine per translation unit, kept between calls as a user's would be.
std::mt19937 engine(5489u);

uint64_t KX_MT(bits_)(size_t n) {
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += engine();
    return sum;
}

double KX_MT(real_)(size_t n) {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += dist(engine);
    return sum;
}

int64_t KX_MT(interval_)(size_t n) {
    std::uniform_int_distribution<int32_t> dist(0, 999);
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += dist(engine);
    return sum;
}

}  // namespace

extern const MtPeer KX_MT_SUFFIX;
const MtPeer KX_MT_SUFFIX = {KX_MT_FLAGS, KX_MT(bits_), KX_MT(real_), KX_MT(interval_)};

}  // namespace kxb
