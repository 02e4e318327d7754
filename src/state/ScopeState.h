#pragma once

// The scope state: the one record through which every part of the program communicates.
// Everything starts at zero, false or empty; the main window's creation gives the defaults.
// Only the user-interface thread touches it.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "capture/recording/WaveTypes.h"
#include "display/PlotDamage.h"
#include "display/Surface.h"

namespace vscope {

inline constexpr int MaxDevices = 11;      // capability records, devices 0..10
inline constexpr int BufferCount = 10;     // capture buffers in the ring
inline constexpr int WindowLength = 8821;  // channel window positions 0..8820
inline constexpr int SpectrumLength = 4411;
// Spacing of the spectrum bins in Hz as the plots place them (22050 / 2048 rounded).
inline constexpr double BinWidthHz = 10.7666;

// A plot rectangle in client pixels; all four edges are inclusive.
struct PlotRect {
  int32_t left = 0;
  int32_t right = 0;
  int32_t top = 0;
  int32_t bottom = 0;
  bool operator==(const PlotRect&) const = default;
};

struct ScopeState {
  // Device and capture
  std::array<WAVEINCAPSA, MaxDevices> WaveInCaps{};
  bool Has22k = false;
  bool Has44k = false;
  int32_t DeviceIndex = 0;
  uint32_t SampleRate = 0;
  bool Recording = false;
  std::unique_ptr<WAVEFORMATEX> WaveFormat;  // lives from a capture's start to its end
  HWAVEIN WaveInHandle = nullptr;
  std::vector<int16_t> CaptureMemory;  // SampleRate x 4 elements; buffer k at k x BufferBytes
  std::array<WAVEHDR, BufferCount> WaveHeaders{};
  int32_t WaveHdrSize = 0;
  int32_t BufferBytes = 0;
  int32_t ReadyBuffer = 0;

  // Options
  bool SyncCh1 = false;
  bool SyncCh2 = false;
  bool DcRemoval = false;
  bool DcMeasured = false;
  int32_t DcOffset1 = 0;  // only the low 16 bits are subtracted
  int32_t DcOffset2 = 0;

  // Signal
  std::array<int16_t, WindowLength> Ch1Samples{};
  std::array<int16_t, WindowLength> Ch2Samples{};
  int32_t Trigger1 = 0;
  int32_t Trigger2 = 0;
  int32_t FftSize = 0;
  int32_t FftBins = 0;
  std::array<int16_t, SpectrumLength> FftIn1{};
  std::array<int16_t, SpectrumLength> FftIn2{};
  std::array<float, SpectrumLength> FftRe1{};
  std::array<float, SpectrumLength> FftIm1{};
  std::array<float, SpectrumLength> FftRe2{};
  std::array<float, SpectrumLength> FftIm2{};
  std::array<float, SpectrumLength> Mag1{};
  std::array<float, SpectrumLength> Mag2{};

  // Scales
  float TimeBaseMs = 0.0f;  // ms per division
  int32_t TimeAmpPercent = 0;
  int32_t FreqSpanKHz = 0;
  int32_t FreqAmpPercent = 0;
  int32_t SamplesPerScreen = 0;
  int32_t DecimationStep = 0;
  int32_t SamplesShown = 0;
  int32_t HarmonicsShown = 0;

  // Geometry, recomputed at every paint
  int32_t FormClientWidth = 0;
  int32_t FormClientHeight = 0;
  PlotRect TimeRect;
  int32_t TimeQuarterY = 0;
  int32_t TimeHalfY = 0;
  int32_t TimeThreeQuarterY = 0;
  PlotRect FreqRect;
  float TimeXScale = 0.0f;
  float TimeYScale = 0.0f;
  float FreqXScale = 0.0f;
  float FreqYScale = 0.0f;
  float FreqYScale2 = 0.0f;

  // Drawing resources: the two plot bitmaps, 0 x 0 until the first layout sizes them
  Surface TimeBitmap;
  Surface FreqBitmap;
  // What each bitmap holds beyond its plain plot, for frames that restore only that.
  PlotDamage TimeDamage;
  PlotDamage FreqDamage;
};

}  // namespace vscope
