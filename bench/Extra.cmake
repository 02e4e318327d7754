# FFTW is the spectrum benchmark's reference and nothing else links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(SpectrumBench PRIVATE PkgConfig::FFTW3F)

# The renderer's benchmark decodes pictures to compare their pixels with Qt, as the renderer's
# tests do.
find_package(Qt6 REQUIRED COMPONENTS Gui)
target_link_libraries(RenderSpeed PRIVATE Qt6::Gui)
