/*
 * Loads a peer by its stem and turns its shared object into a `LoadedPeer`, or ends the process
 * with a message. `load_peer` opens the file, takes its table, then runs `nm` and `objdump` over
 * the same path and reads their text line by line. The disassembly is sorted by function into two
 * lists of names, and `expect` is judged against those lists. The same lists then make up the
 * report line, so the order of the steps matters.
 */
#include "peers.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <regex>

namespace kxb {
namespace {

// Never returns, so callers go on to use a handle or pointer without testing it again.
[[noreturn]] void fail(const std::string &what) {
    fprintf(stderr, "bench: %s\n", what.c_str());
    exit(1);
}

std::string bench_dir() {
    char buf[PATH_MAX];
    // `readlink` adds no terminator; the byte held back leaves room for the zero written below.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) fail("cannot read /proc/self/exe");
    buf[n] = 0;
    std::string path = buf;
    return path.substr(0, path.rfind('/'));
}

std::vector<std::string> lines_of(const std::string &command) {
    std::vector<std::string> lines;
    FILE *p = popen(command.c_str(), "r");
    if (!p) fail("cannot run " + command);
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) {
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        lines.push_back(line);
    }
    // A failed tool must stop the bench: its empty output would otherwise look like a file with
    // nothing to object to.
    if (pclose(p) != 0) fail(command + " failed (binutils missing?)");
    return lines;
}

// "std::mersenne_twister_engine<unsigned int, 32ul, ...>::_M_gen_rand()"
// -> "std::mersenne_twister_engine<>::_M_gen_rand()".
std::string short_name(const std::string &name) {
    std::string out;
    int depth = 0;
    for (char c : name) {
        // Depth falls before the test and rises after it, so the outermost brackets stay:
        // `a<b<c>>::f()` gives `a<>::f()`.
        if (c == '>') --depth;
        if (depth == 0) out += c;
        if (c == '<') ++depth;
    }
    return out;
}

}  // namespace

LoadedPeer load_peer(const char *stem, Holds expect) {
    LoadedPeer lp;
    lp.file = std::string("libkxb_") + stem + ".so";
    const std::string path = bench_dir() + "/" + lp.file;
    // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a run. The handle is
    // never closed, since `lp.peer` points into the object.
    void *h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) fail(dlerror());
    lp.peer = static_cast<const KxbPeer *>(dlsym(h, "kxb_peer"));
    if (!lp.peer) fail(lp.file + " has no kxb_peer");

    // Its only dynamic symbol is kxb_peer, so nothing in it can be bound
    // to another object's copy, nor another object's to it.
    for (const auto &line : lines_of("nm -D --defined-only '" + path + "'")) {
        const std::string name = line.substr(line.rfind(' ') + 1);
        if (name != "kxb_peer") fail(lp.file + " exports " + name);
    }
    // Its functions are the ones its own file holds.
    const void *const fns[] = {
        reinterpret_cast<const void *>(lp.peer->span),      reinterpret_cast<const void *>(lp.peer->count),
        reinterpret_cast<const void *>(lp.peer->lower),     reinterpret_cast<const void *>(lp.peer->utf8),
        reinterpret_cast<const void *>(lp.peer->bits),      reinterpret_cast<const void *>(lp.peer->floor_void),
        reinterpret_cast<const void *>(lp.peer->divide_u32)};
    for (const void *fn : fns) {
        Dl_info info;
        // A peer leaves the shapes it lacks null, and those are skipped.
        if (fn && (!dladdr(fn, &info) || !info.dli_fname || !strstr(info.dli_fname, lp.file.c_str())))
            fail(lp.file + ": a function of its table lies outside it");
    }
    // Which of its functions hold AVX2 code (ymm registers) and which
    // AVX-512 code (zmm or mask registers, or EVEX-only registers 16 to 31).
    std::string current, with_ymm, with_avx512;
    bool ymm_seen = false, avx512_seen = false;
    // Lists the current function once, however many of its lines match.
    const auto note = [&](std::string &list, bool &seen) {
        if (!seen) list += (list.empty() ? "" : ", ") + current;
        seen = true;
    };
    // `%ymm17` matches and `%ymm7` does not; a line with `%ymm17` counts in both lists.
    const std::regex evex_only("%(zmm[0-9]|k[0-7]\\b|[xy]mm(1[6-9]|2[0-9]|3[01])\\b)");
    for (const auto &line : lines_of("objdump -d -C --no-show-raw-insn '" + path + "'")) {
        const size_t open = line.find(" <"), close = line.rfind(">:");
        // A function header starts with its address in column one, while instruction lines are
        // indented.
        if (open != std::string::npos && close != std::string::npos && close > open && line[0] != ' ') {
            current = short_name(line.substr(open + 2, close - open - 2));
            ymm_seen = avx512_seen = false;
            continue;
        }
        if (line.find("%ymm") != std::string::npos) note(with_ymm, ymm_seen);
        if (std::regex_search(line, evex_only)) note(with_avx512, avx512_seen);
    }
    // `Holds::Any` meets none of these three tests and is only reported.
    if (expect == Holds::Avx2 && (with_ymm.empty() || !with_avx512.empty()))
        fail(lp.file + " was to be AVX2 code without AVX-512; AVX2 in [" + with_ymm + "], AVX-512 in [" + with_avx512 +
             "]");
    if (expect == Holds::Avx512 && with_avx512.empty()) fail(lp.file + " was to be AVX-512 code and holds none");
    if (expect == Holds::Baseline && !(with_ymm.empty() && with_avx512.empty()))
        fail(lp.file + " was to hold no AVX2 or AVX-512 code, and has it in " + with_ymm + " " + with_avx512);
    lp.check =
        lp.file + " (`" + lp.peer->flags + "`): exports kxb_peer only; " +
        (with_ymm.empty() ? std::string("no AVX2 instructions") : "AVX2 instructions in " + with_ymm) + "; " +
        (with_avx512.empty() ? std::string("no AVX-512 instructions") : "AVX-512 instructions in " + with_avx512);
    return lp;
}

}  // namespace kxb
