// Every variant of a dispatched export that this processor can run, for
// tests that must hold for each of them.
#pragma once
#include <ctype.h>
#include <stddef.h>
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

// A gtest parameter name: every byte but letters and digits made '_'.
inline std::string test_name(std::string s) {
    for (char &c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// gtest parameter-name printer for a variant.
struct VariantName {
    template <typename P>
    std::string operator()(const P &info) const {
        return test_name(info.param.name);
    }
};

// A variant of one of several exports that share a signature, for a suite
// that runs them all; which tells the test what the export does.
template <typename Fn, typename Which>
struct FunctionVariant {
    const char *function;
    Which which;
    kx::Variant<Fn> variant;
};

template <typename Fn, typename Which>
void PrintTo(const FunctionVariant<Fn, Which> &v, std::ostream *os) {
    *os << v.function << "/" << v.variant.name;
}

// Appends the runnable variants of one export's list.
template <typename Fn, typename Which, size_t N>
void add_runnable(std::vector<FunctionVariant<Fn, Which>> &out, const char *function, Which which,
                  const kx::Variant<Fn> (&list)[N]) {
    for (const auto &v : runnable(list)) out.push_back({function, which, v});
}

// gtest parameter-name printer for a FunctionVariant: "<function>_<variant>".
struct FunctionVariantName {
    template <typename P>
    std::string operator()(const P &info) const {
        return test_name(std::string(info.param.function) + "_" + info.param.variant.name);
    }
};

}  // namespace kxtest
