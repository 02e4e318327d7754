#include "display/JpegDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "display/EmbeddedAssets.h"

namespace vscope {
namespace {

std::array<int, 3> PixelAt(const DecodedImage& image, int x, int y) {
  const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                  static_cast<std::size_t>(x)) *
                 3;
  return {image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]};
}

void ExpectNear(std::array<int, 3> actual, std::array<int, 3> expected) {
  for (int c = 0; c < 3; ++c) {
    EXPECT_LE(std::abs(actual[c] - expected[c]), 12) << "component " << c;
  }
}

TEST(DecodeJpeg, EmbeddedBannerIsA400By60ColourPicture) {
  const auto image = DecodeJpeg(AboutBannerJpeg());
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 400);
  EXPECT_EQ(image->height, 60);
  EXPECT_EQ(image->components, 3);
  ASSERT_EQ(image->rgb.size(), 400u * 60u * 3u);
  // The banner's gradient runs from navy at the left edge to teal at the right, the same on
  // every row, so swapped channels, rows or columns show here.
  ExpectNear(PixelAt(*image, 0, 2), {0, 0, 160});
  ExpectNear(PixelAt(*image, 0, 58), {0, 0, 160});
  ExpectNear(PixelAt(*image, 399, 2), {0, 96, 112});
  ExpectNear(PixelAt(*image, 399, 58), {0, 96, 112});
}

TEST(DecodeJpeg, BrokenDataFailsCleanly) {
  const auto banner = AboutBannerJpeg();
  const std::vector<std::uint8_t> garbage(512, 0x5a);
  std::vector<std::uint8_t> corrupt(banner.begin(), banner.end());
  for (std::size_t i = corrupt.size() / 2; i < corrupt.size() - 2; ++i) {
    corrupt[i] = static_cast<std::uint8_t>(i * 37);
  }
  const std::vector<std::span<const std::uint8_t>> cases = {
      {},                               // nothing at all
      garbage,                          // not a JPEG
      banner.first(2),                  // only the start-of-image marker
      banner.first(banner.size() / 2),  // cut off inside the scan
      banner.first(banner.size() - 2),  // all but the end-of-image marker
      corrupt,                          // a scan with junk in its second half
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_FALSE(DecodeJpeg(cases[i]).has_value()) << "case " << i;
  }
}

TEST(ProgramIconPng, IsAPngFile) {
  const auto icon = ProgramIconPng();
  const std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  ASSERT_GE(icon.size(), signature.size());
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), icon.begin()));
}

}  // namespace
}  // namespace vscope
