# The browser control's tests get their own program: the web engine does not run under the
# sanitizers, and it needs its OpenGL sharing set before the application object exists.
file(GLOB web_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/web_*_test.cpp)
if(web_srcs)
  if(TARGET talvex_controls_tests)
    get_target_property(unit_srcs talvex_controls_tests SOURCES)
    list(REMOVE_ITEM unit_srcs ${web_srcs})
    if(NOT unit_srcs)
      set(unit_srcs ${TALVEX_EMPTY})
    endif()
    set_property(TARGET talvex_controls_tests PROPERTY SOURCES ${unit_srcs})
  endif()
  add_executable(talvex_web_tests ${web_srcs} ${CMAKE_CURRENT_LIST_DIR}/web_main.cpp)
  # The web code comes from the program's module itself; it carries the seams it calls.
  target_link_libraries(talvex_web_tests PRIVATE talvex_web GTest::gtest GTest::gmock Qt6::Test)
  gtest_discover_tests(talvex_web_tests PROPERTIES LABELS web DISCOVERY_TIMEOUT 120)
endif()
