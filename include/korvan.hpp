/*
 * korvan.hpp: a C++17 layer over korvan.h, header-only.  It adds no code to
 * the library and links with it as korvan.h does (in CMake korvan::cxx, the
 * library of the project's width with C++17; or -lkorvan64, -lkorvan32).
 *
 *   korvan::compare, icompare, find, count_leading_in, count_leading_not_in,
 *   count_in, to_lower, to_upper, count_utf8
 *       the string functions under C++ names, taking const char* or
 *       std::string; korvan::icompare_view compares two std::string_views
 *       (a token inside a larger buffer) without writing into them;
 *   korvan::mersenne, korvan::mother, korvan::sfmt
 *       the library's generators as UniformRandomBitGenerators, for
 *       <random>'s distributions, std::shuffle and std::generate_n;
 *   korvan::divisor<std::uint32_t>, korvan::divisor<std::int32_t>
 *       a prepared divisor, used as x / d and x % d;
 *   korvan::Kx_strcmp ... korvan::strcount_UTF8
 *       the C names, also taking const std::string&, as before.
 *
 * The generator classes are handles, not generators.  The library holds one
 * instance of each generator per process, in its own static data, and a
 * handle is only a way to reach it:
 *   - korvan::mersenne::reseed(seed) reseeds that process-wide instance,
 *     whatever other handles or C calls were drawing from it, and returns a
 *     handle; korvan::mersenne{} is a handle that reseeds nothing;
 *   - every handle to the same generator, copies included, and the C
 *     functions (MersenneBRandomD ...) draw from one shared stream: two
 *     handles never give two independent streams.  That is why no
 *     constructor takes a seed: `korvan::mersenne a(1), b(2);` would read
 *     as two engines and be one, and the constructors that 1.1 had for it
 *     are deprecated, with a warning that says so;
 *   - a handle holds no state, so copying one (as std::shuffle and the
 *     distributions may) neither forks nor rewinds the stream;
 *   - as with the C functions, calls on one generator from several threads
 *     must be serialised by the caller.
 */
#ifndef KORVAN_HPP
#define KORVAN_HPP

/* Before C++17, the header's inline variables, std::string_view and
 * std::string::data() as char* are missing: say so once, rather than in a
 * page of errors (the rest of the header is skipped). */
#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : __cplusplus < 201703L
#error "korvan.hpp needs C++17 or later (-std=c++17; in CMake, link korvan::cxx); from C or older C++, include korvan.h"
#else

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "korvan.h"

namespace korvan {

/* ---------------------------------------------------------------------------
 * Generators.  result_type is std::uint32_t and every 32-bit value is a
 * possible word: min() is 0, max() is 2^32 - 1.  random(), irandom() and
 * irandomx() are the library's own conversions (korvan.h says what each
 * returns, 0x80000000 for an interval it treats as empty included).
 * ------------------------------------------------------------------------- */

#define KORVAN_RESEEDS_(old, instead)                                                      \
    "korvan::" old                                                                         \
    " reseeds the one process-wide engine, which every handle and the C functions share: " \
    "two handles are never two engines.  Write auto g = korvan::" instead ";"

/* MT19937: after mersenne::reseed(seed), the n-th word (n from 0) is
 * MT19937 output n+37 after init_genrand(seed), that is, what
 * std::mt19937(seed) gives after discard(37). */
class mersenne {
  public:
    using result_type = std::uint32_t;

    /* A handle to the process's one MT19937; reseeds nothing. */
    constexpr mersenne() noexcept = default;
    /* Reseed the one MT19937 (as MersenneRandomInitD or, from
     * seeds[0..count-1], MersenneRandomInitByArrayD) and return a handle. */
    static mersenne reseed(std::uint32_t value) noexcept {
        MersenneRandomInitD(value);
        return {};
    }
    static mersenne reseed(const std::uint32_t *seeds, std::int32_t count) noexcept {
        MersenneRandomInitByArrayD(seeds, count);
        return {};
    }
    /* As a standard engine's seed(): here it reseeds the shared engine. */
    static void seed(std::uint32_t value) noexcept { MersenneRandomInitD(value); }

    [[deprecated(KORVAN_RESEEDS_("mersenne(seed)",
                                 "mersenne::reseed(seed)"))]] explicit mersenne(std::uint32_t value) noexcept {
        MersenneRandomInitD(value);
    }
    [[deprecated(KORVAN_RESEEDS_("mersenne(seeds, count)", "mersenne::reseed(seeds, count)"))]] mersenne(
        const std::uint32_t *seeds, std::int32_t count) noexcept {
        MersenneRandomInitByArrayD(seeds, count);
    }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }
    result_type operator()() noexcept { return MersenneBRandomD(); }

    double random() noexcept { return MersenneRandomD(); }
    std::int32_t irandom(std::int32_t lo, std::int32_t hi) noexcept { return MersenneIRandomD(lo, hi); }
    std::int32_t irandomx(std::int32_t lo, std::int32_t hi) noexcept { return MersenneIRandomXD(lo, hi); }
};

/* The Mother multiply-with-carry generator, the process's one instance. */
class mother {
  public:
    using result_type = std::uint32_t;

    constexpr mother() noexcept = default;
    static mother reseed(std::uint32_t value) noexcept {
        MotherRandomInitD(value);
        return {};
    }
    static void seed(std::uint32_t value) noexcept { MotherRandomInitD(value); }

    [[deprecated(KORVAN_RESEEDS_("mother(seed)",
                                 "mother::reseed(seed)"))]] explicit mother(std::uint32_t value) noexcept {
        MotherRandomInitD(value);
    }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }
    result_type operator()() noexcept { return MotherBRandomD(); }

    double random() noexcept { return MotherRandomD(); }
    std::int32_t irandom(std::int32_t lo, std::int32_t hi) noexcept { return MotherIRandomD(lo, hi); }
};

/* SFMT-11213, the process's one instance, combined with a Mother generator
 * of its own when reseeded with combine true (that Mother is inside the SFMT
 * instance: korvan::mother's stream is not touched).  random() takes two
 * words. */
class sfmt {
  public:
    using result_type = std::uint32_t;

    constexpr sfmt() noexcept = default;
    static sfmt reseed(std::uint32_t value, bool combine = false) noexcept {
        SFMTgenRandomInitD(value, combine ? 1 : 0);
        return {};
    }
    /* From seeds[0..count-1], as SFMTgenRandomInitByArrayD. */
    static sfmt reseed(const std::uint32_t *seeds, std::int32_t count, bool combine = false) noexcept {
        SFMTgenRandomInitByArrayD(seeds, count, combine ? 1 : 0);
        return {};
    }
    static void seed(std::uint32_t value) noexcept { SFMTgenRandomInitD(value, 0); }

    [[deprecated(KORVAN_RESEEDS_("sfmt(seed, combine)", "sfmt::reseed(seed, combine)"))]] explicit sfmt(
        std::uint32_t value, bool combine = false) noexcept {
        SFMTgenRandomInitD(value, combine ? 1 : 0);
    }
    [[deprecated(KORVAN_RESEEDS_("sfmt(seeds, count, combine)", "sfmt::reseed(seeds, count, combine)"))]] sfmt(
        const std::uint32_t *seeds, std::int32_t count, bool combine = false) noexcept {
        SFMTgenRandomInitByArrayD(seeds, count, combine ? 1 : 0);
    }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }
    result_type operator()() noexcept { return SFMTgenBRandomD(); }

    double random() noexcept { return SFMTgenRandomD(); }
    std::int32_t irandom(std::int32_t lo, std::int32_t hi) noexcept { return SFMTgenIRandomD(lo, hi); }
    std::int32_t irandomx(std::int32_t lo, std::int32_t hi) noexcept { return SFMTgenIRandomXD(lo, hi); }
};

#undef KORVAN_RESEEDS_

/* ---------------------------------------------------------------------------
 * Division by an invariant divisor: prepared once (one hardware division),
 * then x / d is one multiplication.  The divisor is what setdivisoru32 and
 * setdivisori32 accept: 1 to 2^32-1 unsigned, 1 to 2^31-1 signed; 0, and a
 * negative signed divisor, raise the divide-error fault (SIGFPE) at
 * construction, as a division by zero would.
 *
 * The dividend must have the divisor's type exactly: int / divisor<uint32_t>
 * does not compile, rather than turning a negative dividend into a large
 * unsigned one (write 1000u / d, or convert explicitly).
 * ------------------------------------------------------------------------- */

template <class T>
class divisor;  // defined for std::uint32_t and std::int32_t only

template <>
class divisor<std::uint32_t> {
  public:
    explicit divisor(std::uint32_t d) noexcept : value_(d) { setdivisoru32(&record_, d); }

    std::uint32_t value() const noexcept { return value_; }
    const DivisorU32 &record() const noexcept { return record_; }

    /* Rounded down, exact for every x. */
    friend std::uint32_t operator/(std::uint32_t x, const divisor &d) noexcept { return dividefixedu32(&d.record_, x); }
    friend std::uint32_t operator%(std::uint32_t x, const divisor &d) noexcept { return x - (x / d) * d.value_; }
    friend std::uint32_t &operator/=(std::uint32_t &x, const divisor &d) noexcept { return x = x / d; }
    template <class U>
    friend U operator/(U, const divisor &) = delete;
    template <class U>
    friend U operator%(U, const divisor &) = delete;

  private:
    DivisorU32 record_;
    std::uint32_t value_;
};

template <>
class divisor<std::int32_t> {
  public:
    explicit divisor(std::int32_t d) noexcept : value_(d) { setdivisori32(&record_, d); }

    std::int32_t value() const noexcept { return value_; }
    const DivisorI32 &record() const noexcept { return record_; }

    /* Rounded toward zero, as the built-in /, exact for every x. */
    friend std::int32_t operator/(std::int32_t x, const divisor &d) noexcept { return dividefixedi32(&d.record_, x); }
    /* The sign of x, as the built-in %. */
    friend std::int32_t operator%(std::int32_t x, const divisor &d) noexcept { return x - (x / d) * d.value_; }
    friend std::int32_t &operator/=(std::int32_t &x, const divisor &d) noexcept { return x = x / d; }
    template <class U>
    friend U operator/(U, const divisor &) = delete;
    template <class U>
    friend U operator%(U, const divisor &) = delete;

  private:
    DivisorI32 record_;
    std::int32_t value_;
};

/* ---------------------------------------------------------------------------
 * String functions under C++ names.  Each takes zero-terminated strings, as
 * a const char* or a std::string (read through c_str(), so up to its first
 * zero byte), and calls the C function named beside it.
 * ------------------------------------------------------------------------- */

/* A zero-terminated string argument.  From a std::string it holds c_str(),
 * valid while the string lives unchanged: a temporary std::string lives to
 * the end of the call it is an argument of. */
class cstr {
  public:
    cstr(const char *str) noexcept : str_(str) {}
    cstr(const std::string &str) noexcept : str_(str.c_str()) {}
    const char *c_str() const noexcept { return str_; }

  private:
    const char *str_;
};

inline constexpr std::size_t npos = std::string::npos;

/* Kx_strcmp: < 0, 0 or > 0 as a sorts before, equal to or after b, byte by
 * unsigned byte (the difference of the first differing bytes). */
inline int compare(cstr a, cstr b) noexcept { return ::Kx_strcmp(a.c_str(), b.c_str()); }
/* Kx_stricmp: the same with A-Z folded to a-z (ASCII only). */
inline int icompare(cstr a, cstr b) noexcept { return ::Kx_stricmp(a.c_str(), b.c_str()); }
/* Kx_strstr, as std::string::find: the offset of the first occurrence of
 * needle in haystack, 0 for an empty needle, npos if there is none. */
inline std::size_t find(cstr haystack, cstr needle) noexcept {
    const char *at = ::Kx_strstr(haystack.c_str(), needle.c_str());
    return at ? std::size_t(at - haystack.c_str()) : npos;
}
/* Kx_strspn: how many leading bytes of str are in set. */
inline std::size_t count_leading_in(cstr str, cstr set) noexcept { return ::Kx_strspn(str.c_str(), set.c_str()); }
/* Kx_strcspn: how many leading bytes of str are not in set (the offset of
 * the first byte that is, or the length). */
inline std::size_t count_leading_not_in(cstr str, cstr set) noexcept { return ::Kx_strcspn(str.c_str(), set.c_str()); }
/* strCountInSet: how many bytes of str are in set. */
inline std::size_t count_in(cstr str, cstr set) noexcept { return ::strCountInSet(str.c_str(), set.c_str()); }
/* strcount_UTF8: the code points of well-formed UTF-8 (the bytes that are
 * not continuation bytes). */
inline std::size_t count_utf8(cstr str) noexcept { return ::strcount_UTF8(str.c_str()); }
/* Kx_strtolower, Kx_strtoupper: A-Z and a-z only, in place, up to the
 * first zero byte; the length does not change. */
inline void to_lower(char *str) noexcept { ::Kx_strtolower(str); }
inline void to_lower(std::string &str) noexcept { ::Kx_strtolower(str.data()); }
inline void to_upper(char *str) noexcept { ::Kx_strtoupper(str); }
inline void to_upper(std::string &str) noexcept { ::Kx_strtoupper(str.data()); }

/* icompare on two views that need not be zero-terminated, such as a token
 * inside a larger buffer: the same result as icompare on copies of them.
 * The library's functions find a string's end by its terminator (their
 * block reads stop in the terminator's page), so there is no length to
 * pass them; each view is copied, with a terminator, into a buffer on the
 * stack (or, from 256 bytes on, a std::string), and the caller's bytes are
 * never written.  As for the C functions, a zero byte inside a view ends
 * it. */
namespace detail {
class terminated_copy {
  public:
    explicit terminated_copy(std::string_view view) {
        if (view.size() < sizeof small_) {
            std::memcpy(small_, view.data(), view.size());
            small_[view.size()] = '\0';
            str_ = small_;
        } else {
            large_.assign(view);
            str_ = large_.c_str();
        }
    }
    terminated_copy(const terminated_copy &) = delete;
    terminated_copy &operator=(const terminated_copy &) = delete;
    const char *c_str() const noexcept { return str_; }

  private:
    char small_[256];
    std::string large_;
    const char *str_;
};
}  // namespace detail

inline int icompare_view(std::string_view a, std::string_view b) {
    const detail::terminated_copy ta(a), tb(b);
    return ::Kx_stricmp(ta.c_str(), tb.c_str());
}

/* ---------------------------------------------------------------------------
 * The C names, on std::string too, through c_str(): the C functions see the
 * string up to its first zero byte, so a std::string holding a zero byte is
 * read only up to it (and the case conversions change nothing after it).
 * The C forms are reachable under the same names here.  New code reads
 * better with the names above; these stay for the code that uses them.
 * ------------------------------------------------------------------------- */

using ::Kx_strcmp;
using ::Kx_strcspn;
using ::Kx_stricmp;
using ::Kx_strspn;
using ::Kx_strstr;
using ::Kx_strtolower;
using ::Kx_strtoupper;
using ::strcount_UTF8;
using ::strCountInSet;

inline std::int32_t Kx_strcmp(const std::string &a, const std::string &b) noexcept {
    return ::Kx_strcmp(a.c_str(), b.c_str());
}
inline std::int32_t Kx_strcmp(const std::string &a, const char *b) noexcept { return ::Kx_strcmp(a.c_str(), b); }
inline std::int32_t Kx_strcmp(const char *a, const std::string &b) noexcept { return ::Kx_strcmp(a, b.c_str()); }

inline std::int32_t Kx_stricmp(const std::string &a, const std::string &b) noexcept {
    return ::Kx_stricmp(a.c_str(), b.c_str());
}
inline std::int32_t Kx_stricmp(const std::string &a, const char *b) noexcept { return ::Kx_stricmp(a.c_str(), b); }
inline std::int32_t Kx_stricmp(const char *a, const std::string &b) noexcept { return ::Kx_stricmp(a, b.c_str()); }

/* A pointer into haystack's characters, or nullptr; it is valid while
 * haystack lives unchanged, so a temporary haystack is refused. */
inline const char *Kx_strstr(const std::string &haystack, const std::string &needle) noexcept {
    return ::Kx_strstr(haystack.c_str(), needle.c_str());
}
inline const char *Kx_strstr(const std::string &haystack, const char *needle) noexcept {
    return ::Kx_strstr(haystack.c_str(), needle);
}
inline char *Kx_strstr(const char *haystack, const std::string &needle) noexcept {
    return ::Kx_strstr(haystack, needle.c_str());
}
const char *Kx_strstr(std::string &&haystack, const std::string &needle) = delete;
const char *Kx_strstr(std::string &&haystack, const char *needle) = delete;

inline std::size_t Kx_strspn(const std::string &str, const std::string &set) noexcept {
    return ::Kx_strspn(str.c_str(), set.c_str());
}
inline std::size_t Kx_strspn(const std::string &str, const char *set) noexcept { return ::Kx_strspn(str.c_str(), set); }
inline std::size_t Kx_strspn(const char *str, const std::string &set) noexcept { return ::Kx_strspn(str, set.c_str()); }

inline std::size_t Kx_strcspn(const std::string &str, const std::string &set) noexcept {
    return ::Kx_strcspn(str.c_str(), set.c_str());
}
inline std::size_t Kx_strcspn(const std::string &str, const char *set) noexcept {
    return ::Kx_strcspn(str.c_str(), set);
}
inline std::size_t Kx_strcspn(const char *str, const std::string &set) noexcept {
    return ::Kx_strcspn(str, set.c_str());
}

inline std::size_t strCountInSet(const std::string &str, const std::string &set) noexcept {
    return ::strCountInSet(str.c_str(), set.c_str());
}
inline std::size_t strCountInSet(const std::string &str, const char *set) noexcept {
    return ::strCountInSet(str.c_str(), set);
}
inline std::size_t strCountInSet(const char *str, const std::string &set) noexcept {
    return ::strCountInSet(str, set.c_str());
}

/* In place; the string's length does not change. */
inline void Kx_strtolower(std::string &str) noexcept { ::Kx_strtolower(str.data()); }
inline void Kx_strtoupper(std::string &str) noexcept { ::Kx_strtoupper(str.data()); }

inline std::size_t strcount_UTF8(const std::string &str) noexcept { return ::strcount_UTF8(str.c_str()); }

}  // namespace korvan

#endif /* C++17 */
#endif /* KORVAN_HPP */
