# System libraries the core links against.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(ALSA REQUIRED IMPORTED_TARGET alsa)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(SOXR REQUIRED IMPORTED_TARGET soxr)
pkg_check_modules(PULSE REQUIRED IMPORTED_TARGET libpulse)
# The MPEG decoder the sound file library uses, told to keep quiet (QuietMpegDecoder.cpp).
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(vscope_core PRIVATE PkgConfig::MPG123 ${CMAKE_DL_LIBS})
# The file device's headers name the sound file library's types, and its tests write files
# with it; the resampler and the sound server's client stay inside.
target_link_libraries(vscope_core PUBLIC Threads::Threads PkgConfig::SNDFILE
                      PRIVATE PkgConfig::ALSA PkgConfig::SOXR PkgConfig::PULSE)

# libjpeg decodes the About banner, which is built into the program with its icon.
find_package(JPEG REQUIRED)
target_link_libraries(vscope_core PRIVATE JPEG::JPEG)
include(${CMAKE_CURRENT_LIST_DIR}/Embed.cmake)
vs_embed_file(vscope_core ${CMAKE_SOURCE_DIR}/data/about-banner.jpg AboutBannerJpeg
              display/EmbeddedAssets.h)
vs_embed_file(vscope_core ${CMAKE_SOURCE_DIR}/data/vantor-scope.png ProgramIconPng
              display/EmbeddedAssets.h)
