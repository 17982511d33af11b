// Every variant of a dispatched export that this processor can run, for
// tests that must hold for each of them.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "dispatch/slot.h"
#include "korvan.h"

namespace kx {

// How gtest shows a variant parameter (rather than its bytes, padding
// included).
template <typename Fn>
void PrintTo(const Variant<Fn> &v, std::ostream *os) {
    *os << v.name;
}

}  // namespace kx

namespace kxtest {

template <typename Fn, size_t N>
std::vector<kx::Variant<Fn>> runnable(const kx::Variant<Fn> (&list)[N]) {
    std::vector<kx::Variant<Fn>> out;
    for (const auto &v : list)
        if (v.level <= InstructionSet()) out.push_back(v);
    return out;
}

// gtest parameter-name printer for a variant.
struct VariantName {
    template <typename P>
    std::string operator()(const P &info) const {
        std::string s = info.param.name;
        for (char &c : s)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return s;
    }
};

}  // namespace kxtest
