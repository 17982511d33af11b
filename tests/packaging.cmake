# What a user of korvan touches besides the functions: the version, the C++
# layer, the examples, the static archive, use as a subproject, the Debian
# package and the dependency check.  Included by tests/CMakeLists.txt in the plain trees.

# The version macros, the CMake version, the SONAME, korvan-info's flags and
# the changelog agree.
add_test(NAME version
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/check_version.sh ${PROJECT_SOURCE_DIR}
          ${PROJECT_VERSION} $<TARGET_FILE:${KORVAN_LIB}> $<TARGET_FILE:korvan-info>)

# The static archive: one object, the exports its only global symbols.
add_test(NAME archive_shape
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/check_archive.sh $<TARGET_FILE:${KORVAN_LIB}_static>
          ${KORVAN_MAP})

# korvan.hpp as C++17 and C++20, every warning an error.
foreach(std 17 20)
  add_executable(korvan_hpp_test${std} cpp/korvan_hpp_test.cpp)
  target_link_libraries(korvan_hpp_test${std} PRIVATE ${KORVAN_LIB} GTest::gtest_main)
  target_include_directories(korvan_hpp_test${std} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(korvan_hpp_test${std} PRIVATE -Wall -Wextra -Werror -Wshadow)
  set_target_properties(korvan_hpp_test${std} PROPERTIES CXX_STANDARD ${std} CXX_EXTENSIONS OFF)
  add_test(NAME korvan_hpp.cxx${std} COMMAND korvan_hpp_test${std})
endforeach()

# The examples, built here as a user builds them, and run.
add_subdirectory(${PROJECT_SOURCE_DIR}/examples ${CMAKE_BINARY_DIR}/examples)
add_test(NAME example.dice COMMAND dice 12 42)
add_test(NAME example.dice_seedless COMMAND dice 6000)
add_test(NAME example.fields COMMAND fields ",;" "alpha,beta;;gamma" "" "solo")
add_test(NAME example.headers COMMAND headers content-length "Host: example.org\nContent-Length: 42\nX: y\nCONTENT-LENGTH:7")
set_tests_properties(example.headers PROPERTIES PASS_REGULAR_EXPRESSION "^42\n7\n$")
add_test(NAME example.divide COMMAND divide 7 1000)
add_test(NAME example.divide_large COMMAND divide 0xFFFFFFF1 50000000)
# (CMake's regular expressions have no {n}.)
string(REPEAT " [1-6]" 12 _rolls12)
string(REPEAT " [1-6]" 60 _rolls60)
string(REPEAT "[1-6]: [0-9]+\n" 6 _counts)
# 6000 rolls from a physical seed: each face between 800 and 1200 times,
# 6.9 standard deviations either way (a fair die fails this about once in
# 10^10 runs).
string(REPEAT "[1-6]: (8[0-9][0-9]|9[0-9][0-9]|1[01][0-9][0-9])\n" 6 _fair_counts)
set_tests_properties(example.dice PROPERTIES PASS_REGULAR_EXPRESSION "^rolls:${_rolls12}\n${_counts}$")
set_tests_properties(example.dice_seedless PROPERTIES
  PASS_REGULAR_EXPRESSION "^rolls:${_rolls60} \\.\\.\\.\n${_fair_counts}$")
set_tests_properties(example.fields PROPERTIES
  PASS_REGULAR_EXPRESSION "^1: alpha\n2: beta\n3: \n4: gamma\n1: \n1: solo\n$")
set_tests_properties(example.divide PROPERTIES
  PASS_REGULAR_EXPRESSION "^sum of x / 7 for x < 1000: 70929 \\(hardware division: 70929\\)\n$")

# The 64-bit tree builds small projects that take korvan as a subproject,
# in both word sizes, and unpacks the Debian package.
if(KORVAN_BITS EQUAL 64)
  add_test(NAME subproject
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/subproject_test.sh ${PROJECT_SOURCE_DIR}
            ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_COMMAND})
  set_tests_properties(subproject PROPERTIES TIMEOUT 600)
  # The manual pages.
  add_test(NAME man_pages COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/check_man.sh ${PROJECT_SOURCE_DIR}
           ${PROJECT_VERSION} $<TARGET_FILE:korvan-info> ${KORVAN_MAP})
  set_tests_properties(man_pages PROPERTIES SKIP_RETURN_CODE 77)
  # The trees as make configures them: no warnings, a library directory each.
  add_test(NAME configure COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/configure_test.sh ${PROJECT_SOURCE_DIR}
           ${CMAKE_MAKE_PROGRAM})
  # The dependency check where there is no dpkg.
  add_test(NAME deps_without_dpkg
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/deps_test.sh ${PROJECT_SOURCE_DIR})
  add_test(NAME deps_apt_lock COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/apt_lock_test.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(deps_apt_lock PROPERTIES SKIP_RETURN_CODE 77)
  set(KORVAN_PACKAGE_DIR "" CACHE PATH "Where make package writes the Debian package the package test unpacks")
  if(KORVAN_PACKAGE_DIR)
    add_test(NAME package
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/package_test.sh ${PROJECT_SOURCE_DIR}
              ${PROJECT_VERSION} ${CMAKE_C_COMPILER} ${CMAKE_CXX_COMPILER} ${CMAKE_COMMAND}
              ${KORVAN_PACKAGE_DIR} ${KORVAN_MAP})
    add_test(NAME package_lintian
      COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/lintian_test.sh ${PROJECT_VERSION} ${KORVAN_PACKAGE_DIR})
    set_tests_properties(package_lintian PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endif()
