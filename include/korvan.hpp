/*
 * korvan.hpp: a C++17 layer over korvan.h, header-only.  It adds no code to
 * the library and links with it as korvan.h does (-lkorvan64, korvan::korvan64,
 * or their 32-bit and static forms).
 *
 *   korvan::mersenne, korvan::mother, korvan::sfmt
 *       the library's generators as UniformRandomBitGenerators, for
 *       <random>'s distributions, std::shuffle and std::generate_n;
 *   korvan::divisor<std::uint32_t>, korvan::divisor<std::int32_t>
 *       a prepared divisor, used as x / d and x % d;
 *   korvan::Kx_strcmp ... korvan::strcount_UTF8
 *       the string functions, also taking const std::string&.
 *
 * The generator classes are handles, not generators.  The library holds one
 * instance of each generator per process, in its own static data, and a
 * handle is only a way to reach it:
 *   - constructing a handle reseeds that process-wide instance, whatever
 *     other handles or C calls were drawing from it;
 *   - every handle to the same generator, copies included, and the C
 *     functions (MersenneBRandomD ...) draw from one shared stream: two
 *     handles never give two independent streams;
 *   - a handle holds no state, so copying one (as std::shuffle and the
 *     distributions may) neither forks nor rewinds the stream;
 *   - as with the C functions, calls on one generator from several threads
 *     must be serialised by the caller.
 */
#ifndef KORVAN_HPP
#define KORVAN_HPP

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "korvan.h"

namespace korvan {

/* ---------------------------------------------------------------------------
 * Generators.  result_type is std::uint32_t and every 32-bit value is a
 * possible word: min() is 0, max() is 2^32 - 1.  random(), irandom() and
 * irandomx() are the library's own conversions (korvan.h says what each
 * returns, 0x80000000 for an interval it treats as empty included).
 * ------------------------------------------------------------------------- */

/* MT19937: after mersenne(seed), the n-th word (n from 0) is MT19937 output
 * n+37 after init_genrand(seed), that is, what std::mt19937(seed) gives
 * after discard(37). */
class mersenne {
  public:
    using result_type = std::uint32_t;

    explicit mersenne(std::uint32_t seed) noexcept { MersenneRandomInitD(seed); }
    /* Seeds from seeds[0..count-1], as MersenneRandomInitByArrayD. */
    mersenne(const std::uint32_t *seeds, std::int32_t count) noexcept { MersenneRandomInitByArrayD(seeds, count); }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }
    result_type operator()() noexcept { return MersenneBRandomD(); }

    double random() noexcept { return MersenneRandomD(); }
    std::int32_t irandom(std::int32_t lo, std::int32_t hi) noexcept { return MersenneIRandomD(lo, hi); }
    std::int32_t irandomx(std::int32_t lo, std::int32_t hi) noexcept { return MersenneIRandomXD(lo, hi); }
};

/* The Mother multiply-with-carry generator. */
class mother {
  public:
    using result_type = std::uint32_t;

    explicit mother(std::uint32_t seed) noexcept { MotherRandomInitD(seed); }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }
    result_type operator()() noexcept { return MotherBRandomD(); }

    double random() noexcept { return MotherRandomD(); }
    std::int32_t irandom(std::int32_t lo, std::int32_t hi) noexcept { return MotherIRandomD(lo, hi); }
};

/* SFMT-11213, combined with a Mother generator of its own when combine is
 * true (that Mother is inside the SFMT instance: korvan::mother's stream is
 * not touched).  random() takes two words. */
class sfmt {
  public:
    using result_type = std::uint32_t;

    explicit sfmt(std::uint32_t seed, bool combine = false) noexcept { SFMTgenRandomInitD(seed, combine ? 1 : 0); }
    /* Seeds from seeds[0..count-1], as SFMTgenRandomInitByArrayD. */
    sfmt(const std::uint32_t *seeds, std::int32_t count, bool combine = false) noexcept {
        SFMTgenRandomInitByArrayD(seeds, count, combine ? 1 : 0);
    }

    static constexpr result_type min() noexcept { return 0; }
    static constexpr result_type max() noexcept { return std::numeric_limits<result_type>::max(); }
    result_type operator()() noexcept { return SFMTgenBRandomD(); }

    double random() noexcept { return SFMTgenRandomD(); }
    std::int32_t irandom(std::int32_t lo, std::int32_t hi) noexcept { return SFMTgenIRandomD(lo, hi); }
    std::int32_t irandomx(std::int32_t lo, std::int32_t hi) noexcept { return SFMTgenIRandomXD(lo, hi); }
};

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
 * String functions on std::string, through c_str(): the C functions see the
 * string up to its first zero byte, so a std::string holding a zero byte is
 * read only up to it (and the case conversions change nothing after it).
 * The C forms are reachable under the same names here.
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

#endif /* KORVAN_HPP */
