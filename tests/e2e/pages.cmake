find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_test(NAME e2e_pages
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/pages_e2e.py $<TARGET_FILE:talvex>)
set_tests_properties(e2e_pages PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
