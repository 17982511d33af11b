// PhysicalSeedD while other threads draw on RDSEED, as tenants of one host
// do: how many calls each code ends in, and how long the calls take.
//
//   korvan_seed_under_load THREADS CALLS [WORDS]
//
// THREADS threads run RDSEED back to back for the whole run; the main
// thread makes CALLS calls of WORDS words (default 1000) through the
// export.  It holds cores busy for the whole run: on a shared machine keep
// THREADS small and say so beside the figures.
#include <immintrin.h>
#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "korvan.h"

namespace {

__attribute__((target("rdseed"))) void draw_rdseed(const std::atomic<bool> *stop) {
    unsigned v;
    while (!stop->load(std::memory_order_relaxed)) (void)_rdseed32_step(&v);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s THREADS CALLS [WORDS]\n", argv[0]);
        return 2;
    }
    const int threads = std::atoi(argv[1]), calls = std::atoi(argv[2]), words = argc > 3 ? std::atoi(argv[3]) : 1000;
    if (PhysicalSeedD(nullptr, 0) != 4) {
        std::fprintf(stderr, "this processor's seed source is not RDSEED\n");
        return 77;
    }
    std::atomic<bool> stop{false};
    std::vector<std::thread> drawing;
    for (int t = 0; t < threads; ++t) drawing.emplace_back(draw_rdseed, &stop);
    std::vector<uint32_t> seeds(size_t(words > 0 ? words : 1));
    long codes[5] = {};
    std::vector<double> ms;
    for (int c = 0; c < calls; ++c) {
        const auto start = std::chrono::steady_clock::now();
        const int32_t code = PhysicalSeedD(seeds.data(), words);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        ++codes[code >= 0 && code <= 4 ? code : 0];
    }
    stop = true;
    for (auto &t : drawing) t.join();
    std::sort(ms.begin(), ms.end());
    std::printf(
        "%d-bit, %d threads drawing, %d calls of %d words: code 4 %ld, code 3 %ld, code 0 %ld; "
        "ms per call: median %.1f, 99th percentile %.1f, most %.1f\n",
        int(sizeof(void *) * 8), threads, calls, words, codes[4], codes[3], codes[0], ms[ms.size() / 2],
        ms[ms.size() * 99 / 100], ms.back());
    return 0;
}
