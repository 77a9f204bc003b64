/*
 * Checks that a library's function table is loaded at most once per loader, and that open and
 * resolve report failures by name. The loaders are lambdas that count their runs, so the tests
 * need no real library for the caching part. Both use Functions as the table type yet expect
 * opposite outcomes, so in one process the kept result cannot hang on that type alone.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/foundation/RuntimeLibrary.h"

using foundation::loadOnce;

namespace {

struct Functions {
    int marker = 0;
};

}  // namespace

// A library that failed to load stays failed: every later call gets nothing, with the first
// call's reason, and the load is not tried again.
TEST(RuntimeLibraryTest, AFailedLoadHandsOutNothingOnEveryCall) {
    int tries = 0;
    auto load = [&tries](Functions* library, std::string* error) {
        ++tries;
        library->marker = 7;  // filled in part before the failure
        *error = "libabsent.so cannot be loaded: no such file";
        return false;
    };
    for (int call = 1; call <= 3; ++call) {
        SCOPED_TRACE(call);
        // A fresh string for each call: on calls 2 and 3 the text can only come from the kept
        // reason.
        std::string error;
        EXPECT_EQ(loadOnce<Functions>(load, &error), nullptr);
        EXPECT_EQ(error, "libabsent.so cannot be loaded: no such file");
    }
    EXPECT_EQ(tries, 1);
}

TEST(RuntimeLibraryTest, ALoadedLibraryIsTheSameOneOnEveryCall) {
    int tries = 0;
    auto load = [&tries](Functions* library, std::string*) {
        ++tries;
        library->marker = 42;
        return true;
    };
    std::string error;
    const Functions* first = loadOnce<Functions>(load, &error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->marker, 42);
    EXPECT_EQ(loadOnce<Functions>(load, &error), first);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(tries, 1);
}

TEST(RuntimeLibraryTest, AMissingFileOrFunctionIsReportedByName) {
    foundation::RuntimeLibrary library;
    std::string error;
    EXPECT_FALSE(library.open("liblirvane-absent.so.9", "The absent library", &error));
    // Searching back from position 0 matches only a prefix; the system's own reason after it may
    // vary.
    EXPECT_EQ(error.rfind("The absent library cannot be loaded: ", 0), 0u) << error;

    ASSERT_TRUE(library.open("libm.so.6", "The maths library", &error)) << error;
    double (*cosine)(double) = nullptr;
    EXPECT_TRUE(library.resolve(cosine, "cos", &error));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    void (*absent)() = nullptr;
    EXPECT_FALSE(library.resolve(absent, "lirvane_absent_function", &error));
    // The message carries the file name given to open, not the label "The maths library".
    EXPECT_EQ(error, "libm.so.6 has no lirvane_absent_function");
}
