# The desktop program: the windows in a library, so the widget tests can drive them, and a
# small executable around them.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
set(CMAKE_AUTOMOC ON)

set(VS_WEB_ADDRESS "https://vantor-scope.example.org" CACHE STRING
    "The project's web address shown in the About window")

add_library(vscope_app STATIC
  ApplicationStart.cpp CaptionButton.cpp ChmViewerQuery.cpp ClientArea.cpp Fonts.cpp FormPlacement.cpp OwnTitleBar.cpp
  MainWindowForm.cpp MenuCommands.cpp MessageBoxes.cpp PassPump.cpp ProgramEntry.cpp
  ProgramIcon.cpp StatsFile.cpp TFormAbout.cpp TFormMain.cpp TFormMeasurements.cpp
  TFormSettings.cpp TrackBar.cpp MainWindowTools.cpp ServerDecorations.cpp
  WaylandLayers.cpp WindowSizeCap.cpp X11Background.cpp)
target_link_libraries(vscope_app PUBLIC vscope_core vscope_qttext Qt6::Widgets)
target_compile_definitions(vscope_app PRIVATE VS_WEB_ADDRESS="${VS_WEB_ADDRESS}"
                                              VS_VERSION="${PROJECT_VERSION}")
# --help and --version, answered before the windows exist.
target_sources(vscope_app PRIVATE InformationOptions.cpp)
# The main window's background on X11, where a grown window shows it before the first paint.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VS_XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(vscope_app PRIVATE PkgConfig::VS_XCB)
# The plots' own layers on native Wayland: the client library, and the window's Wayland
# surface through Qt's native interface.
pkg_check_modules(VS_WAYLAND REQUIRED IMPORTED_TARGET wayland-client)
target_link_libraries(vscope_app PRIVATE PkgConfig::VS_WAYLAND Qt6::GuiPrivate)
vs_project_flags(vscope_app)

add_executable(vantor-scope main.cpp)
target_link_libraries(vantor-scope PRIVATE vscope_app)
set_target_properties(vantor-scope PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
vs_project_flags(vantor-scope)
vs_add_help_file(vantor-scope)
vs_install_program(vantor-scope)
