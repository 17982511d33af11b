// What the three character-set scans do with a block's membership answer.
// Both flavours share one scan each; only this choice differs.
#pragma once

namespace kx {

enum class SetScan {
    span,        // leading members
    complement,  // leading non-members
    count,       // all members
};

}  // namespace kx
