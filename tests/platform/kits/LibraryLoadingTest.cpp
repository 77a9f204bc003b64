/*
 * Drives the SQLite and minizip loaders through one parameterised test, first with a soname that
 * does not exist and then with one that exists but lacks the wanted functions, and looks for the
 * reason in the error text. Two adapter functions give both loaders the same signature, so a table
 * row can name its loader. A separate test then needs both real libraries on the machine that runs
 * it.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/kits/MinizipLibrary.h"
#include "platform/kits/SqliteLibrary.h"

namespace {

// What each loader says when the library is not there, or is some other library.
struct LoadCase {
    const char* name;
    const char* soname;
    std::string (*load)(const char* soname);  // the error, empty when it loaded
    const char* expected;                     // part of the error
};

std::string loadSqlite(const char* soname) {
    kits::SqliteLibrary library;
    std::string error;
    return kits::SqliteLibrary::load(soname, &library, &error) ? std::string() : error;
}

std::string loadMinizip(const char* soname) {
    kits::MinizipLibrary library;
    std::string error;
    return kits::MinizipLibrary::load(soname, &library, &error) ? std::string() : error;
}

class LibraryLoadingTest : public testing::TestWithParam<LoadCase> {};

TEST_P(LibraryLoadingTest, FailsWithTheReason) {
    const auto& c = GetParam();
    const std::string error = c.load(c.soname);
    // Only part of the message is matched: the libc.so.6 rows stop at a function name's prefix,
    // leaving open which function is named.
    EXPECT_NE(error.find(c.expected), std::string::npos) << c.name << ": " << error;
}

// Tests are named by index because the row names contain spaces, which GoogleTest does not allow
// in test names.
INSTANTIATE_TEST_SUITE_P(
    Loaders, LibraryLoadingTest,
    testing::Values(LoadCase{"SQLite missing", "liblirvane-absent.so.0", loadSqlite,
                             "SQLite cannot be loaded: liblirvane-absent.so.0"},
                    LoadCase{"SQLite without its functions", "libc.so.6", loadSqlite,
                             "libc.so.6 has no sqlite3_"},
                    LoadCase{"minizip missing", "liblirvane-absent.so.1", loadMinizip,
                             "minizip cannot be loaded: liblirvane-absent.so.1"},
                    LoadCase{"minizip without its functions", "libc.so.6", loadMinizip,
                             "libc.so.6 has no unz"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return std::to_string(info.index); });

TEST(LibraryLoadingTest, TheInstalledLibrariesLoad) {
    std::string error;
    EXPECT_NE(kits::SqliteLibrary::get(&error), nullptr) << error;
    EXPECT_NE(kits::MinizipLibrary::get(&error), nullptr) << error;
}

}  // namespace
