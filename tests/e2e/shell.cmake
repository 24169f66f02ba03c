find_package(Qt6 REQUIRED COMPONENTS Network)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_executable(talvex_probe ${CMAKE_CURRENT_LIST_DIR}/probe_main.cpp)
target_link_libraries(talvex_probe PRIVATE talvex_app Qt6::Network)
add_test(NAME e2e_shell
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/shell_e2e.py
                 $<TARGET_FILE:talvex> $<TARGET_FILE:talvex_probe>)
set_tests_properties(e2e_shell PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
