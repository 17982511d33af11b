// Closes the target region that a strings/<tier>_begin.h opened.
#ifndef KX_TARGET_REGION
#error "no target region is open"
#endif
#undef KX_TARGET_REGION
KX_TARGET_END
