// For the test builds under AddressSanitizer.  The SSE4.2 string routines
// read whole 16-byte blocks, so they may read up to 15 bytes past a
// terminator, never into a page the string does not reach: legal for the
// processor, an overflow for the sanitizer.  Those routines carry
// KX_BLOCK_READS so the sanitizer leaves their reads alone; the guard-page
// tests and the fuzz targets are the proof that they stay in their pages.
// Everything else is checked in full.  Outside a sanitizer build the macro
// is empty.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KX_BLOCK_READS __attribute__((no_sanitize("address")))
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KX_BLOCK_READS __attribute__((no_sanitize("address")))
#endif
#endif

#ifndef KX_BLOCK_READS
#define KX_BLOCK_READS
#endif
