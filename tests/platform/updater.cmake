# Test doubles of the vendor's updater, built as loadable modules named exactly Update.dll.
add_library(talvex_fake_update MODULE ${CMAKE_CURRENT_LIST_DIR}/fakes/update_double.cpp)
set_target_properties(talvex_fake_update PROPERTIES PREFIX "" OUTPUT_NAME "Update" SUFFIX ".dll"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake_update)
add_library(talvex_fake_update_without_entry MODULE ${CMAKE_CURRENT_LIST_DIR}/fakes/no_doupdate_double.cpp)
set_target_properties(talvex_fake_update_without_entry PROPERTIES PREFIX "" OUTPUT_NAME "Update" SUFFIX ".dll"
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/fake_update_without_entry)
if(TARGET talvex_platform_tests)
  add_dependencies(talvex_platform_tests talvex_fake_update talvex_fake_update_without_entry)
  target_compile_definitions(talvex_platform_tests PRIVATE
    TALVEX_FAKE_UPDATE_DIR="$<TARGET_FILE_DIR:talvex_fake_update>"
    TALVEX_FAKE_UPDATE_WITHOUT_ENTRY_DIR="$<TARGET_FILE_DIR:talvex_fake_update_without_entry>")
endif()
