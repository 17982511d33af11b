// KX_BLOCK_READS marks the routines that read whole blocks: up to a block
// less one byte past a terminator, never into a page the string does not
// reach.  Legal for the processor; for the checking tools an overflow or a
// use of unset bytes, which those bytes only formally are.  The mark does
// both things the tools need:
// - its ABI tag puts "block_reads" into the routine's symbol name
//   (_ZN2kx12strcmp_sse42B11block_readsE...), which the one valgrind
//   suppression pattern of tests/valgrind.supp names, for the unit suite
//   that calls these routines directly (under valgrind the exports bind
//   the byte variants, strings/slots.cpp);
// - under AddressSanitizer it leaves the routine's reads unchecked.
// The guard-page tests and the fuzz targets are the proof that these reads
// stay in their pages; everything else is checked in full.  The mark goes on
// the declaration in strings/strings.h (an ABI tag must be on the first one)
// and on the definition.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KX_NO_ASAN __attribute__((no_sanitize("address")))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_NO_ASAN __attribute__((no_sanitize("address")))
#endif
#endif

#ifndef KX_NO_ASAN
#define KX_NO_ASAN
#endif

#define KX_BLOCK_READS __attribute__((abi_tag("block_reads"))) KX_NO_ASAN
