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

// What a peer's code must show: AVX2 instructions (built -march=native on
// an AVX2 processor, where the loop is the point), none (built for the
// baseline), or either (-march=native where only set-up may use them).
enum class Avx2 { Required, None, Either };

// Opens libkxb_<stem>.so beside the bench and checks its code.  A peer that
// fails the check,
// or exports anything but kxb_peer, or whose functions are not its own,
// stops the bench: a row that runs other code than it names is worse than
// no row.
LoadedPeer load_peer(const char *stem, Avx2 expect);

}  // namespace kxb
