// std::mt19937 and the standard distributions, the generators' peers.  The
// same source is built once per flag set, each into a shared object of its
// own (peer.h says why that matters); each entry draws n numbers in a loop
// the compiler sees whole, as a user's program that owns its engine does.
#include <random>

#include "peer.h"

namespace {

std::mt19937 engine(5489u);

uint64_t bits(size_t n) {
    uint64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += engine();
    return sum;
}

double real(size_t n) {
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += dist(engine);
    return sum;
}

int64_t interval(size_t n) {
    std::uniform_int_distribution<int32_t> dist(0, 999);
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += dist(engine);
    return sum;
}

}  // namespace

KXB_PEER_EXPORT = {.name = "std::mt19937", .flags = KXB_FLAGS, .bits = bits, .real = real, .interval = interval};
