# cli_test.cpp runs the built talvex-calc.
if(TARGET talvex_core_tests AND TARGET talvex-calc)
  add_dependencies(talvex_core_tests talvex-calc)
  target_compile_definitions(talvex_core_tests PRIVATE TALVEX_CALC_PATH="$<TARGET_FILE:talvex-calc>")
endif()
