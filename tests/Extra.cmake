# The help file and install rules, exercised end to end on a stand-in program in a project of
# its own: build, the help file beside the program, install to the default prefix, refusals.
add_test(NAME install_rules
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-check
                 -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/install/RunInstallCheck.cmake)
set_tests_properties(install_rules PROPERTIES LABELS build TIMEOUT 300)

# The recording layer's threads under ThreadSanitizer. It needs every file that touches the
# shared buffers instrumented and cannot be combined with AddressSanitizer, so it builds its own
# copy of the layer instead of linking the core library.
if(NOT VS_SANITIZE)
  set(VS_TSAN_CAPTURE_SOURCES
    ${PROJECT_SOURCE_DIR}/src/capture/QueuedRecordingService.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/OpenDevice.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/PacedFrameSource.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/SimBackend.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/SimSignalSource.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/WaveTypes.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/capture/QueuedServiceRaceTest.cpp)
  add_executable(vscope_tests_capture_tsan ${VS_TSAN_CAPTURE_SOURCES})
  target_include_directories(vscope_tests_capture_tsan PRIVATE
    ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/capture)
  target_compile_options(vscope_tests_capture_tsan PRIVATE -fsanitize=thread -g)
  target_link_options(vscope_tests_capture_tsan PRIVATE -fsanitize=thread)
  target_link_libraries(vscope_tests_capture_tsan PRIVATE
    GTest::gtest GTest::gtest_main Threads::Threads)
  vs_project_flags(vscope_tests_capture_tsan)
  add_test(NAME vscope_tests_capture_tsan COMMAND vscope_tests_capture_tsan)
  set_tests_properties(vscope_tests_capture_tsan PROPERTIES
    LABELS core ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")

endif()

# Qt text on the core's surfaces, built only with the Qt front end; Qt runs without a display.
if(TARGET vscope_qttext)
  file(GLOB qttext_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/qttext/*.cpp)
  add_executable(vscope_tests_qttext ${qttext_sources})
  target_link_libraries(vscope_tests_qttext PRIVATE vscope_qttext GTest::gtest GTest::gtest_main)
  vs_project_flags(vscope_tests_qttext)
  gtest_discover_tests(vscope_tests_qttext DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS qt ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
