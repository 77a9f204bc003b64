// The local service's fuzz corpus, run as an ordinary test: every input goes through the
// request decoders and the dispatch without a crash or a sanitizer report.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "../../fuzz/localservice_fuzz_entry.h"
#include "support/Fixtures.h"
#include "support/TestFixture.h"

namespace {

namespace fs = std::filesystem;

TEST(LocalServiceFuzzCorpusTest, EveryInputRunsCleanly) {
    auto directory = testsupport::makeTemporaryFolder("localservice-fuzz");
    {
        auto service = localservicefuzz::makeService(directory);
        std::vector<fs::path> files;
        for (const auto& entry :
             fs::directory_iterator(testsupport::fixturePath("fuzz/localservice"))) {
            if (entry.is_regular_file())
                files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        ASSERT_GE(files.size(), 16u);
        for (const auto& file : files) {
            SCOPED_TRACE(file.filename().string());
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                                  std::istreambuf_iterator<char>());
            EXPECT_EQ(
                localservicefuzz::localserviceFuzzOneInput(*service, bytes.data(), bytes.size()),
                0);
        }
    }
    fs::remove_all(directory);
}

}  // namespace
