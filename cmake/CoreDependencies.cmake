# System libraries the core links against.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
target_link_libraries(vscope_core PUBLIC Threads::Threads PRIVATE PkgConfig::ALSA PkgConfig::SNDFILE)
