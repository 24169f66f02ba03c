# Not under the sanitizers: the web engine does not run there, and these tests are left out there.
if(TALVEX_SANITIZE)
  return()
endif()

# The program built once more with the vendor site on loopback, where the end-to-end test serves
# it; the program itself reads no environment, so the site is compiled in as for a release.
set(TALVEX_E2E_WEB_PORT 47613 CACHE STRING "Loopback port standing for the vendor site in the web e2e test")
set(web_site "http://127.0.0.1:${TALVEX_E2E_WEB_PORT}")

add_library(talvex_app_e2e_web STATIC EXCLUDE_FROM_ALL ${TALVEX_APP_SOURCES} ${TALVEX_EMPTY})
target_include_directories(talvex_app_e2e_web PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(talvex_app_e2e_web PUBLIC talvex_controls Qt6::GuiPrivate)
target_compile_definitions(talvex_app_e2e_web PUBLIC TALVEX_VENDOR_SITE="${web_site}"
                           TALVEX_WEB_MODULE="$<TARGET_FILE_NAME:talvex_web>")
add_executable(talvex_e2e_web ${PROJECT_SOURCE_DIR}/app/main.cpp)
target_link_libraries(talvex_e2e_web PRIVATE talvex_app_e2e_web)
# Beside the web panes module it loads; the module takes its pages' addresses from the program.
set_target_properties(talvex_e2e_web PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
add_dependencies(talvex_e2e_web talvex_web)
if(TARGET talvex_fake_update)
  add_dependencies(talvex_e2e_web talvex_fake_update)
endif()

add_test(NAME web_e2e
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/web_e2e.sh $<TARGET_FILE:talvex_e2e_web>
          $<TARGET_FILE:talvex_fake_update> ${TALVEX_E2E_WEB_PORT} $<TARGET_FILE:talvex_web>)
set_tests_properties(web_e2e PROPERTIES LABELS "e2e;web" TIMEOUT 300 RUN_SERIAL TRUE)
