/*
 * Picks the vector width the spectrum runs at and holds it for the process. Each processor check
 * runs once and is cached in a function static. The widest runnable width comes from those checks,
 * the environment setting may ask for any width that runs, and the choice lives in one atomic that
 * ChooseFftWidth replaces only with a runnable width.
 */
#include "analysis/FftWidth.h"

#include <atomic>
#include <cstdlib>

namespace vscope {
namespace {

std::atomic<FftWidth>& Choice() {
  // Read on the first call only, so later changes to the environment are not seen.
  static std::atomic<FftWidth> choice{FftWidthForSetting(std::getenv(FftWidthVariable))};
  return choice;
}

}  // namespace

const char* FftWidthName(FftWidth width) {
  switch (width) {
    case FftWidth::Sse2:
      return "sse2";
    case FftWidth::Avx2:
      return "avx2";
    case FftWidth::Avx512:
      return "avx512";
  }
  return "";
}

std::optional<FftWidth> FftWidthNamed(std::string_view name) {
  // "auto" or any unknown name matches none and gives nullopt, which sends FftWidthForSetting to
  // the widest width.
  for (FftWidth width : AllFftWidths) {
    if (name == FftWidthName(width)) {
      return width;
    }
  }
  return std::nullopt;
}

std::string FftWidthMissing(FftWidth width) {
  // The checks include the operating system's saving of the wider registers.
  // The wider loops also add on the multiply-add unit, which every processor with either set
  // has in practice; one without it runs the narrower loops.
  static const bool fma = __builtin_cpu_supports("fma");
  static const bool avx2 = __builtin_cpu_supports("avx2");
  static const bool avx512 = __builtin_cpu_supports("avx512f");
  // Sse2 passes both checks, so it always gives an empty string.
  if (width == FftWidth::Avx2 && !(avx2 && fma)) {
    return avx2 ? "this processor has AVX2 but no FMA" : "this processor has no AVX2";
  }
  if (width == FftWidth::Avx512 && !(avx512 && fma)) {
    return avx512 ? "this processor has AVX-512 but no FMA" : "this processor has no AVX-512";
  }
  return {};
}

bool FftWidthRuns(FftWidth width) {
  return FftWidthMissing(width).empty();
}

FftWidth WidestFftWidth() {
  // A processor with AVX2 and FMA but no AVX-512 gets Avx2 here.
  static const FftWidth widest = FftWidthRuns(FftWidth::Avx512) ? FftWidth::Avx512
                                 : FftWidthRuns(FftWidth::Avx2) ? FftWidth::Avx2
                                                                : FftWidth::Sse2;
  return widest;
}

FftWidth FftWidthForSetting(const char* setting) {
  if (setting != nullptr) {
    const std::optional<FftWidth> named = FftWidthNamed(setting);
    if (named && FftWidthRuns(*named)) {
      return *named;
    }
  }
  return WidestFftWidth();
}

FftWidth ChosenFftWidth() {
  return Choice().load(std::memory_order_relaxed);
}

bool ChooseFftWidth(FftWidth width) {
  if (!FftWidthRuns(width)) {
    return false;
  }
  Choice().store(width, std::memory_order_relaxed);
  return true;
}

}  // namespace vscope
