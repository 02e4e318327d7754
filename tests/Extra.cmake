# The help file and install rules, exercised end to end on a stand-in program in a project of
# its own: build, the help file beside the program, install to the default prefix, refusals.
add_test(NAME install_rules
         COMMAND ${CMAKE_COMMAND} -DWORK=${CMAKE_CURRENT_BINARY_DIR}/install-check
                 -DGENERATOR=${CMAKE_GENERATOR} -DCXX=${CMAKE_CXX_COMPILER}
                 -DVERSION=${PROJECT_VERSION} -DRELEASE_DATE=${VS_RELEASE_DATE}
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/install/RunInstallCheck.cmake)
set_tests_properties(install_rules PROPERTIES LABELS build TIMEOUT 300)

# The recording layer's threads, and the capture engine reading the buffers they fill, under
# ThreadSanitizer. It needs every file that touches the shared buffers instrumented and cannot be
# combined with AddressSanitizer, so it builds its own copy of them instead of linking the core
# library.
if(NOT VS_SANITIZE AND NOT VS_FUZZ)
  set(VS_TSAN_CAPTURE_SOURCES
    ${PROJECT_SOURCE_DIR}/src/capture/recording/QueuedRecordingService.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/OpenDevice.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/CompletionSignal.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/PacedFrameSource.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/backends/sim/SimBackend.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/backends/sim/SimSignalSource.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/WaveTypes.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/engine/CaptureEngine.cpp
    ${PROJECT_SOURCE_DIR}/src/analysis/WindowExtraction.cpp
    ${PROJECT_SOURCE_DIR}/src/display/Surface.cpp
    ${PROJECT_SOURCE_DIR}/src/display/SurfaceMemory.cpp
    ${PROJECT_SOURCE_DIR}/src/display/SurfaceScaled.cpp
    ${PROJECT_SOURCE_DIR}/src/display/PixelParts.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/capture/recording/QueuedServiceRaceTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/capture/engine/RingOrderTest.cpp)
  add_executable(vscope_tests_capture_tsan ${VS_TSAN_CAPTURE_SOURCES})
  target_include_directories(vscope_tests_capture_tsan PRIVATE
    ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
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

# Tests that record real audio, natively and through ALSA, from a private PulseAudio server.
# The server is a CTest fixture: started before the first of them and stopped after the last,
# playing a known tone pair into each of its two null sinks. Label: realaudio.

add_executable(vscope_tone_wav ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/tone/ToneWav.cpp)
target_link_libraries(vscope_tone_wav PRIVATE vscope_core)
target_include_directories(vscope_tone_wav PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
vs_project_flags(vscope_tone_wav)

# The server's directory holds its socket, whose path must stay short.
string(MD5 vs_build_hash "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${vs_build_hash}" 0 10 vs_build_hash)
set(VS_SOUND_DIR "/tmp/vscope-sound-${vs_build_hash}")
set(VS_SOUND_SCRIPT "${CMAKE_SOURCE_DIR}/scripts/lib/sound-server.sh")
set(VS_TONE_WAV "${CMAKE_BINARY_DIR}/vscope-tone.wav")
set(VS_TONE_B_WAV "${CMAKE_BINARY_DIR}/vscope-tone-b.wav")
# For scripts/test, which stops the server even when the test run is cut short.
file(WRITE "${CMAKE_BINARY_DIR}/sound-server-dir" "${VS_SOUND_DIR}\n")

add_test(NAME realaudio.server.start
  COMMAND sh -c "\"$1\" \"$2\" a && \"$1\" \"$3\" b && bash \"$4\" fixture \"$5\" \"$2\" \"$3\""
    sh $<TARGET_FILE:vscope_tone_wav> ${VS_TONE_WAV} ${VS_TONE_B_WAV} ${VS_SOUND_SCRIPT}
    ${VS_SOUND_DIR})
add_test(NAME realaudio.server.stop COMMAND bash ${VS_SOUND_SCRIPT} stop ${VS_SOUND_DIR})
set_tests_properties(realaudio.server.start PROPERTIES FIXTURES_SETUP sound_server
  LABELS realaudio TIMEOUT 120)
set_tests_properties(realaudio.server.stop PROPERTIES FIXTURES_CLEANUP sound_server
  LABELS realaudio TIMEOUT 120)

file(GLOB vs_realaudio_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/*.cpp)
if(vs_realaudio_sources)
  add_executable(vscope_tests_realaudio ${vs_realaudio_sources})
  target_link_libraries(vscope_tests_realaudio PRIVATE vscope_core GTest::gtest GTest::gtest_main)
  target_include_directories(vscope_tests_realaudio PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(vscope_tests_realaudio PRIVATE
    VS_SOUND_DIR="${VS_SOUND_DIR}" VS_SOUND_SCRIPT="${VS_SOUND_SCRIPT}"
    VS_TONE_WAV="${VS_TONE_WAV}" VS_TONE_B_WAV="${VS_TONE_B_WAV}")
  vs_project_flags(vscope_tests_realaudio)
  # One at a time: they share the server, and the timing checks want a quiet machine.
  gtest_discover_tests(vscope_tests_realaudio DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS realaudio FIXTURES_REQUIRED sound_server RESOURCE_LOCK sound_server
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT 120)
endif()

# The sound-server backend's threads (our reader, libpulse's main loop, the recording layer's
# filling thread) under ThreadSanitizer, while private servers end under a capture. Its own
# copy of the sources, as for the capture test above; libpulse itself is not instrumented.
if(NOT VS_SANITIZE AND NOT VS_FUZZ)
  add_executable(vscope_tests_pulse_tsan
    ${PROJECT_SOURCE_DIR}/src/capture/backends/pulse/PulseBackend.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/backends/pulse/PulseConnection.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/backends/pulse/PulseSource.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/backends/pulse/PulseSourceList.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/CapsName.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/CompletionSignal.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/OpenDevice.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/PacedFrameSource.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/QueuedRecordingService.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/recording/WaveTypes.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/engine/CaptureEngine.cpp
    ${PROJECT_SOURCE_DIR}/src/capture/engine/DeviceSelection.cpp
    ${PROJECT_SOURCE_DIR}/src/analysis/WindowExtraction.cpp
    ${PROJECT_SOURCE_DIR}/src/display/Surface.cpp
    ${PROJECT_SOURCE_DIR}/src/display/SurfaceMemory.cpp
    ${PROJECT_SOURCE_DIR}/src/display/SurfaceScaled.cpp
    ${PROJECT_SOURCE_DIR}/src/display/PixelParts.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/SoundServer.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/ServerShutdownTest.cpp)
  target_include_directories(vscope_tests_pulse_tsan PRIVATE
    ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(vscope_tests_pulse_tsan PRIVATE
    VS_SOUND_DIR="${VS_SOUND_DIR}" VS_SOUND_SCRIPT="${VS_SOUND_SCRIPT}"
    VS_TONE_WAV="${VS_TONE_WAV}" VS_TONE_B_WAV="${VS_TONE_B_WAV}"
    VS_ENDING_RUNS=1)  # each way once: the repeats run in the uninstrumented builds
  target_compile_options(vscope_tests_pulse_tsan PRIVATE -fsanitize=thread -g)
  target_link_options(vscope_tests_pulse_tsan PRIVATE -fsanitize=thread)
  target_link_libraries(vscope_tests_pulse_tsan PRIVATE
    PkgConfig::PULSE GTest::gtest GTest::gtest_main Threads::Threads)
  vs_project_flags(vscope_tests_pulse_tsan)
  gtest_discover_tests(vscope_tests_pulse_tsan DISCOVERY_TIMEOUT 60 TEST_PREFIX tsan.
    PROPERTIES LABELS realaudio FIXTURES_REQUIRED sound_server RESOURCE_LOCK sound_server
      SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT 300
      ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1 suppressions=${CMAKE_CURRENT_SOURCE_DIR}/realaudio/pulse-tsan.supp")
endif()

# The sound-server tests once more against a private PipeWire daemon with its own runtime
# folder and D-Bus session bus, through PipeWire's pulse server: natively, and through ALSA's
# pulse device. Its own CTest fixture; label realaudio.
set(VS_PIPEWIRE_DIR "/tmp/vscope-pipewire-${vs_build_hash}")
set(VS_PIPEWIRE_SCRIPT "${CMAKE_SOURCE_DIR}/scripts/lib/pipewire-server.sh")
file(WRITE "${CMAKE_BINARY_DIR}/pipewire-server-dir" "${VS_PIPEWIRE_DIR}\n")
# Its tones stay in the build folder, apart from the sound server's, as both fixtures may start
# at once; only the short-lived sockets need /tmp.
set(VS_PIPEWIRE_TONE_WAV "${CMAKE_BINARY_DIR}/vscope-pipewire-tone.wav")
set(VS_PIPEWIRE_TONE_B_WAV "${CMAKE_BINARY_DIR}/vscope-pipewire-tone-b.wav")
add_test(NAME realaudio.pipewire.start
  COMMAND sh -c "\"$1\" \"$2\" a && \"$1\" \"$3\" b && bash \"$4\" fixture \"$5\" \"$2\" \"$3\""
    sh $<TARGET_FILE:vscope_tone_wav> ${VS_PIPEWIRE_TONE_WAV} ${VS_PIPEWIRE_TONE_B_WAV}
    ${VS_PIPEWIRE_SCRIPT} ${VS_PIPEWIRE_DIR})
add_test(NAME realaudio.pipewire.stop COMMAND bash ${VS_PIPEWIRE_SCRIPT} stop ${VS_PIPEWIRE_DIR})
set_tests_properties(realaudio.pipewire.start PROPERTIES FIXTURES_SETUP pipewire_server
  LABELS realaudio TIMEOUT 120)
set_tests_properties(realaudio.pipewire.stop PROPERTIES FIXTURES_CLEANUP pipewire_server
  LABELS realaudio TIMEOUT 120)
add_executable(vscope_tests_pipewire
  ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/SoundServerSourcesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/ToneCapture.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/SoundServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/SourceReading.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/ServerShutdownTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/realaudio/pipewire/AlsaPulseDeviceTest.cpp)
target_link_libraries(vscope_tests_pipewire PRIVATE vscope_core GTest::gtest GTest::gtest_main)
target_include_directories(vscope_tests_pipewire PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(vscope_tests_pipewire PRIVATE
  VS_SOUND_DIR="${VS_PIPEWIRE_DIR}" VS_SOUND_SCRIPT="${VS_PIPEWIRE_SCRIPT}"
  VS_TONE_WAV="${VS_PIPEWIRE_TONE_WAV}" VS_TONE_B_WAV="${VS_PIPEWIRE_TONE_B_WAV}"
  VS_SERVER_CAN_EXIT=0 VS_ENDING_RUNS=1)  # a guard here: its pulse server never held it up
vs_project_flags(vscope_tests_pipewire)
gtest_discover_tests(vscope_tests_pipewire DISCOVERY_TIMEOUT 60 TEST_PREFIX pipewire.
  PROPERTIES LABELS realaudio FIXTURES_REQUIRED pipewire_server RESOURCE_LOCK sound_server
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" TIMEOUT 120)

# The renderer: its toolkit-free pieces, and the tool itself run as a process next to the
# program's main window driven offscreen.
if(TARGET vscope_render)
  add_subdirectory(render)
endif()

include(${CMAKE_CURRENT_SOURCE_DIR}/fuzz/Fuzz.cmake)

# The renderer's frame writer (workers preparing frames, one thread delivering them in order)
# under ThreadSanitizer, built from its own instrumented copy of the files it uses.
if(NOT VS_SANITIZE AND NOT VS_FUZZ)
  add_executable(vscope_tests_render_tsan
    ${PROJECT_SOURCE_DIR}/tools/render/FrameWriter.cpp
    ${PROJECT_SOURCE_DIR}/tools/render/FrameNames.cpp
    ${PROJECT_SOURCE_DIR}/tools/render/StagedOutputs.cpp
    ${PROJECT_SOURCE_DIR}/tools/render/StagingFiles.cpp
    ${PROJECT_SOURCE_DIR}/src/state/WriteAll.cpp
    ${PROJECT_SOURCE_DIR}/src/display/Surface.cpp
    ${PROJECT_SOURCE_DIR}/src/display/SurfaceMemory.cpp
    ${PROJECT_SOURCE_DIR}/src/display/SurfaceScaled.cpp
    ${PROJECT_SOURCE_DIR}/src/display/PixelParts.cpp
    ${PROJECT_SOURCE_DIR}/src/analysis/measure/Measurements.cpp
    ${PROJECT_SOURCE_DIR}/src/analysis/measure/ToneFigures.cpp
    ${PROJECT_SOURCE_DIR}/src/analysis/measure/MeasureFft.cpp
    ${PROJECT_SOURCE_DIR}/src/analysis/measure/SineFit.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/render/FrameWriterTest.cpp)
  target_include_directories(vscope_tests_render_tsan PRIVATE
    ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tools ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(vscope_tests_render_tsan PRIVATE -fsanitize=thread -g)
  target_link_options(vscope_tests_render_tsan PRIVATE -fsanitize=thread)
  target_link_libraries(vscope_tests_render_tsan PRIVATE
    GTest::gtest GTest::gtest_main Threads::Threads)
  vs_project_flags(vscope_tests_render_tsan)
  add_test(NAME vscope_tests_render_tsan COMMAND vscope_tests_render_tsan)
  set_tests_properties(vscope_tests_render_tsan PROPERTIES
    LABELS core ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endif()
