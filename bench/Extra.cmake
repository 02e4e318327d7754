# FFTW is the spectrum benchmark's reference and nothing else links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FFTW3F REQUIRED IMPORTED_TARGET fftw3f)
target_link_libraries(SpectrumBench PRIVATE PkgConfig::FFTW3F)
