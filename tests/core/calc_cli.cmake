# Runs talvex-calc's calculator commands and compares them with the arithmetic they share with the pages.
if(TARGET talvex-calc)
  add_executable(talvex_calc_cli_tests ${CMAKE_CURRENT_LIST_DIR}/calc_cli_rows.cpp)
  target_link_libraries(talvex_calc_cli_tests PRIVATE talvex_core GTest::gtest_main)
  target_compile_definitions(talvex_calc_cli_tests PRIVATE TALVEX_CALC_PATH="$<TARGET_FILE:talvex-calc>")
  add_dependencies(talvex_calc_cli_tests talvex-calc)
  gtest_discover_tests(talvex_calc_cli_tests PROPERTIES LABELS unit DISCOVERY_TIMEOUT 120)
endif()
