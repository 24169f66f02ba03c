# talvex_add_test(name SOURCES file... LIBS target... [LABELS label...] [CROSS_ARGS arg...])
# One GoogleTest program whose tests ctest runs one by one; LABELS defaults to "unit".
# Cross-built, ctest runs the program whole, once, under the emulator (wine), given CROSS_ARGS:
# every start there costs about a second, too much for one per test.
function(talvex_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS;LABELS;CROSS_ARGS")
  if(NOT arg_LABELS)
    set(arg_LABELS unit)
  endif()
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name} ${arg_CROSS_ARGS})
    set_tests_properties(${name} PROPERTIES LABELS "${arg_LABELS}")
  else()
    gtest_discover_tests(${name} PROPERTIES LABELS "${arg_LABELS}" DISCOVERY_TIMEOUT 120)
  endif()
endfunction()
