# The tiers of the string variants, as the test entries name them (a
# variant's name with every byte but letters and digits made '_').  The
# unit suite and the string fuzz target run each tier in an entry of its
# own, so that a tier this processor cannot run is a skipped entry.
# korvan32 has no avx512 tier.
set(KORVAN_VARIANT_TIERS avx2 sse4_2 sse2 byte)
if(KORVAN_BITS EQUAL 64)
  list(PREPEND KORVAN_VARIANT_TIERS avx512)
endif()
