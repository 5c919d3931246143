// Every seed input and every input that once broke a reader, run through the
// fuzz targets' checks in the ordinary build: a reader that regresses fails
// here, with no fuzzer needed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "testsupport/temp_directory.h"

namespace {

namespace fs = std::filesystem;

struct Target {
  const char* name;
  bool (*holds)(const uint8_t*, size_t);
};

const Target Targets[] = {
    {"key_config", fuzz::KeyConfigHolds},   {"audio_config", fuzz::AudioConfigHolds},
    {"score_table", fuzz::ScoreTableHolds}, {"mqo", fuzz::MqoModelHolds},
    {"x_model", fuzz::XModelHolds},         {"replay_file", fuzz::ReplayFileHolds},
};

std::vector<fs::path> Inputs(const char* target) {
  std::vector<fs::path> inputs;
  for (const char* set : {"corpus", "regressions"}) {
    const fs::path folder = fs::path(FERROW_FUZZ_DIR) / set / target;
    // Either set may be absent, for instance when a target has no regressions yet.
    if (!fs::is_directory(folder)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      inputs.push_back(entry.path());
    }
  }
  return inputs;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  // An empty file sets a fail bit on text, but str() still returns the right empty string.
  text << in.rdbuf();
  return text.str();
}

class ReplayTest : public ::testing::TestWithParam<Target> {};

TEST_P(ReplayTest, EverySavedInputHolds) {
  testsupport::TempWorkingDirectory directory;
  const std::vector<fs::path> inputs = Inputs(GetParam().name);
  // Without this, a misspelt target name or missing folder would leave the loop with nothing to do
  // and the test would pass.
  ASSERT_FALSE(inputs.empty()) << "no seed inputs for " << GetParam().name;
  for (const fs::path& input : inputs) {
    const std::string bytes = Bytes(input);
    // EXPECT rather than ASSERT lets the loop go on, so one run names each input that fails.
    EXPECT_TRUE(GetParam().holds(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
        << input;
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplayTest, ::testing::ValuesIn(Targets),
                         [](const ::testing::TestParamInfo<Target>& info) {
                           // The name doubles as the folder name in Inputs and as the test's
                           // suffix, where GoogleTest accepts only letters, digits and underscores
                           // and needs each to be unique.
                           return std::string(info.param.name);
                         });

}  // namespace
