# Qt text on the core's surfaces, built only with the Qt front end; Qt runs without a display.
if(TARGET vscope_qttext)
  file(GLOB qttext_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qttext/*.cpp)
  add_executable(vscope_tests_qttext ${qttext_sources})
  target_link_libraries(vscope_tests_qttext PRIVATE vscope_qttext GTest::gtest GTest::gtest_main)
  vs_project_flags(vscope_tests_qttext)
  gtest_discover_tests(vscope_tests_qttext DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS qt ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
