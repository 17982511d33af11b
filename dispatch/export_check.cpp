// include/korvan.h declares every export of the list with the list's
// signature; the build fails on the first that differs.  (The library-shape
// tests check the other way: that the header declares nothing unlisted.)
#include <stddef.h>
#include <stdint.h>
#include <type_traits>

#include "dispatch/export_list.h"
#include "korvan.h"

#define KX_CHECK_EXPORT(name, family, result, parameters) \
    static_assert(std::is_same_v<decltype(::name), result parameters>, #name " is declared otherwise than listed");
KX_EXPORTS(KX_CHECK_EXPORT)
#undef KX_CHECK_EXPORT
