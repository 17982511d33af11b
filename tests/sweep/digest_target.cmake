# korvan_digest: every family's results on fixed inputs, hashed per family,
# one source file a family.  Built against the shared library (or the DLL):
# the digest is of the deliverable.  The level sweep and the Windows trees
# both build it from here.
set(KORVAN_DIGEST_PARTS digest_compare.cpp digest_search.cpp digest_case.cpp digest_division.cpp digest_random.cpp)
list(TRANSFORM KORVAN_DIGEST_PARTS PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
add_executable(korvan_digest ${CMAKE_CURRENT_LIST_DIR}/digest.cpp ${KORVAN_DIGEST_PARTS}
  ${CMAKE_CURRENT_LIST_DIR}/../support/guard_page.cpp)
target_include_directories(korvan_digest PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR})
target_link_libraries(korvan_digest PRIVATE ${KORVAN_LIB})
