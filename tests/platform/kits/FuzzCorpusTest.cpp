// The fuzz corpus of the desktop entries read for installed applications' URL schemes, run
// as an ordinary test.

#include <gtest/gtest.h>

#include "../../../fuzz/desktopentry_fuzz_entry.h"
#include "support/FuzzCorpus.h"
#include "support/TestFixture.h"

namespace {

class FuzzCorpusTest : public testsupport::Fixture {};

TEST_F(FuzzCorpusTest, DesktopEntries) {
    testsupport::runFuzzCorpus("desktopentry", desktopentryfuzz::fuzzOneInput, 4);
}

}  // namespace
