// The saved inputs of the message-parser fuzz target, replayed on every run
// with the checks of the target and a fresh process-wide state for each.
#include <gtest/gtest.h>

#include "fuzz/perception_input.h"
#include "perception/Diagnostics.h"
#include "state_reset.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

TEST(FuzzCorpus, EverySavedInputHolds)
{
    const std::filesystem::path folder = std::filesystem::path(LORVANE_SOURCE_DIR) / "tests/fuzz/corpus";
    std::vector<std::filesystem::path> inputs;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file())
            inputs.push_back(entry.path());
    }
    std::sort(inputs.begin(), inputs.end());
    ASSERT_GE(inputs.size(), 6u) << folder;
    for (const std::filesystem::path& path : inputs) {
        SCOPED_TRACE(path.filename().string());
        test_state::resetForTest();
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(fuzz_input::perceptionInputHolds(text.str()));
        const std::string err = testing::internal::GetCapturedStderr();
        // one record's diagnostics: a few lines at most, and the count
        EXPECT_LE(std::count(err.begin(), err.end(), '\n'), perception::DiagnosticBudget::max_lines + 1) << err;
    }
}
