// A file that is already 16-bit PCM stereo at a scope rate is played exactly as it was before
// the renderer learnt to convert other recordings: its PNG and JSON keep every byte. The
// hashes below were recorded from the renderer that took nothing but such files, on these
// very inputs, which are made from integers alone so that no maths library can shift a bit.

#include <gtest/gtest.h>

#include "ToolRun.h"
#include "support/TestWav.h"

namespace vscope::testing {
namespace {

// Checks that the renderer, given a plain 16-bit stereo WAV, writes PNG and JSON files whose
// SHA-256 digests equal the pinned hex strings of each case. Each case builds its input from
// SeededFrames, so the samples depend only on the seed and the frame count. WavBuilder writes them
// under a format tag of either plain PCM or WAVE_FORMAT_EXTENSIBLE. RunRenderTool then runs the
// renderer with the case's options followed by the input, the PNG path and `--json` with its path.
// The two files are hashed afterwards, so any changed byte in either fails the case.
struct PinnedCase {
  const char* label;
  uint32_t rate;
  size_t buffers;
  uint32_t seed;
  bool extensible;
  QStringList options;
  const char* pngSha256;
  const char* jsonSha256;
};
// Makes gtest print the case's label instead of the struct's raw bytes when it names or reports a
// parameter.
void PrintTo(const PinnedCase& c, std::ostream* os) {
  *os << c.label;
}

class UnchangedRender : public ::testing::TestWithParam<PinnedCase> {
 protected:
  // gtest builds a new fixture for each case, so each run writes in.wav, out.png and state.json
  // into its own directory.
  TempDir dir;
};

TEST_P(UnchangedRender, KeepsEveryByteOfThePictureAndTheState) {
  const PinnedCase& c = GetParam();
  // The length is whole 100 ms buffers plus a few extra frames equal to the seed, so the file ends
  // partway through a buffer. For example, Default gives 12 * 44100 / 10 + 1 = 52921 frames.
  const std::vector<int16_t> samples = SeededFrames(c.seed, c.buffers * c.rate / 10 + c.seed);
  // Tag 0xFFFE is WAVE_FORMAT_EXTENSIBLE and tag 1 is plain PCM; both must render to the same
  // pinned bytes as their own cases record.
  WriteFile(dir.path() / "in.wav",
            WavBuilder()
                .Riff()
                .Fmt({.tag = static_cast<uint16_t>(c.extensible ? 0xFFFE : 1), .rate = c.rate})
                .Data(samples)
                .Bytes());
  // The options come before the positional input and output paths, with `--json` and its file
  // last.
  QStringList args = c.options;
  args << Arg(dir.path() / "in.wav") << Arg(dir.path() / "out.png") << "--json"
       << Arg(dir.path() / "state.json");
  const ToolRun run = RunRenderTool(args);
  // The hashes are not checked unless the tool exited with code 0, and the tool's stderr is shown
  // on failure.
  ASSERT_TRUE(run.exitedNormally && run.exitCode == 0) << run.err.toStdString();
  // Sha256 returns an empty string for an unreadable file, so a missing PNG fails this comparison
  // instead of stopping the test.
  EXPECT_EQ(Sha256(dir.path() / "out.png").toStdString(), c.pngSha256);
  EXPECT_EQ(Sha256(dir.path() / "state.json").toStdString(), c.jsonSha256);
}

// The lambda names each instance after its label, for example
// Table/UnchangedRender.KeepsEveryByteOfThePictureAndTheState/Default.
INSTANTIATE_TEST_SUITE_P(
    Table, UnchangedRender,
    ::testing::Values(
        PinnedCase{"Default",
                   44100,
                   12,
                   1,
                   false,
                   {},
                   "1f6ac85bfbd8292f456051d258303fb588a741f90fa15af776a2944a9384eb39",
                   "317747b35e95b59ebaff777e2a7023cf4498079d5dd33dc8e5c6938dd27b9f30"},
        PinnedCase{
            "ScalesSyncAndDc",
            44100,
            10,
            2,
            false,
            {"--frame", "4", "--dc-removal", "--sync", "1,2", "--time-base", "3", "--span", "2"},
            "3b90759298f51d980c1d29065e58d5d7db9e0eee958c6971b86e9043a070efd2",
            "b6efcc14a4364427d8d16edc9a5f68a8ca050192b2048632ec403696307e9979"},
        PinnedCase{"Rate22050",
                   22050,
                   15,
                   3,
                   false,
                   {"--time-base", "7", "--freq-amp", "4", "--size", "800x600"},
                   "3ed22516e28adf28cf81102ddfc8799218e4d0d7860b491b16447fb44ed5952c",
                   "db219b76ae0f2aae2074a301e0ed98c3d2abafe1ee6c90fa9918f7c31aeedad2"},
        PinnedCase{"OneSpectrumLaterFrame",
                   44100,
                   20,
                   4,
                   false,
                   {"--frame", "13", "--time-amp", "3", "--spectrum-channels", "2", "--sync", "2"},
                   "ac18155abfc56af45f240d95a3e01e0093838267fd80640a371d1c8d92cdc8c8",
                   "beb185ade0d67392ae44888cc6050c159975c7f951553c7df90e8041697b803b"},
        PinnedCase{"ExtensibleFrameZero",
                   44100,
                   3,
                   5,
                   true,
                   {"--frame", "0"},
                   "2bec706257be88c2f46843e2cfca46bbf8ddd2ec0a04886bb2392714397b16dd",
                   "9d12a5dcd16fa19a403ef6641409b491aca4bd2c1a5ac1d73794256fac6abec0"},
        PinnedCase{"ExtensibleLowRate",
                   22050,
                   4,
                   6,
                   true,
                   {"--span", "5"},
                   "9ad46d32ec1e56a55b5b9d791d251064780b4ed9c4c2a8e5a10af64cf5780864",
                   "d8a520caa3df912cc5d9363570e33597836d6c1652dd76ef8229a7ec784d6b69"}),
    [](const auto& param) { return std::string(param.param.label); });

}  // namespace
}  // namespace vscope::testing
