// Opens the peer shared objects and checks, by their dynamic symbols and
// their disassembly, that each row runs the code its flags made.
#pragma once
#include <string>
#include <vector>

#include "peer.h"

namespace kxb {

struct LoadedPeer {
    const KxbPeer *peer = nullptr;
    std::string file;   // the shared object's name, without its directory
    std::string check;  // what the check found, for the report
};

// What a peer's code must hold: AVX2 instructions and no AVX-512 (an AVX2
// loop, built -mavx2 -mno-avx512f), AVX-512 instructions (an AVX-512
// loop), neither (built for the baseline), or anything (-march=native,
// whose code the check names as it finds it).
enum class Holds { Avx2, Avx512, Baseline, Any };

// Opens libkxb_<stem>.so beside the bench and checks its code.  A peer that
// fails the check,
// or exports anything but kxb_peer, or whose functions are not its own,
// stops the bench: a row that runs other code than it names is worse than
// no row.
LoadedPeer load_peer(const char *stem, Holds expect);

}  // namespace kxb
