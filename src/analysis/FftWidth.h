#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vscope {

// The vector width the transform's loops run at. Every width gives the same bits: each lane
// does the double-precision arithmetic of the plain loop, in the same order, with every product
// rounded on its own (the wider widths add on the multiply-add unit, but only with a factor of
// exactly 1), and stores round to float exactly where the plain loop does.
enum class FftWidth {
  Sse2,    // two doubles a vector, on every x86-64
  Avx2,    // four doubles a vector, where the processor has it (and FMA)
  Avx512,  // eight doubles a vector, where the processor has it
};

// Every width, narrowest first.
inline constexpr FftWidth AllFftWidths[] = {FftWidth::Sse2, FftWidth::Avx2, FftWidth::Avx512};

// The environment variable that picks the width ComputeSpectrum runs at ("sse2", "avx2",
// "avx512"; unset, "auto", or a width this processor lacks: the widest it has).
inline constexpr char FftWidthVariable[] = "VANTOR_SCOPE_SIMD";

// "sse2", "avx2", "avx512": the names the variable and the benchmarks' arguments use.
const char* FftWidthName(FftWidth width);
std::optional<FftWidth> FftWidthNamed(std::string_view name);

// Empty where this processor runs the width, else why it does not ("this processor has no
// AVX2"). A width this processor lacks is never run.
std::string FftWidthMissing(FftWidth width);
bool FftWidthRuns(FftWidth width);

// The widest width this processor runs.
FftWidth WidestFftWidth();

// The width a value of FftWidthVariable asks for (nullptr when it is unset), as long as this
// processor runs it; the widest it runs otherwise.
FftWidth FftWidthForSetting(const char* setting);

// The width ComputeSpectrum runs at: from FftWidthVariable when the process first asks, until
// ChooseFftWidth picks another.
FftWidth ChosenFftWidth();

// Makes ComputeSpectrum run at `width` from now on, for every thread. False, with nothing
// changed, where this processor lacks it.
bool ChooseFftWidth(FftWidth width);

}  // namespace vscope
