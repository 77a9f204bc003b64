/*
 * Runs the file layer against real files in the sandbox's temporary folder and checks results,
 * error codes, contents and permission bits. Most tests build a small tree, call one operation and
 * read the outcome back through the fixture's helpers or plain stat. Permission tests set the
 * process's umask through a scoped object, since the outcome depends on it. The pipe tests at the
 * end drive a bounded read, once with data ready and once with a second thread that is put to
 * sleep and interrupted by a signal in a fixed order.
 */
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/FirstFrame.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestFixture.h"

using namespace foundation;
using Path = FileManager::Path;

namespace {

// Tests work below root(), and some count its entries, so it has to be empty when a test starts.
class FileManagerTest : public testsupport::Fixture {
  protected:
    Path root() const { return Sandbox::tmp(); }
    // Writes in place, not atomically. A failed ASSERT leaves only this helper, so the calling
    // test goes on and fails again at its next check.
    void write(const Path& path, const std::string& text) {
        ASSERT_TRUE(FileManager::writeToFile(text, path, false)) << path;
    }
    std::string read(const Path& path) {
        auto bytes = FileManager::contentsAtPath(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
    }
};

TEST_F(FileManagerTest, CreateDirectoryWithAndWithoutIntermediates) {
    const Path deep = root() / "a/b/c";
    Error error;
    // Neither "a" nor "a/b" exists yet, so without intermediates the missing parent is the error.
    EXPECT_FALSE(FileManager::createDirectoryAtPath(deep, false, &error));
    EXPECT_EQ(error.code, kFileNoSuchFileError);
    EXPECT_EQ(error.domain, kCocoaErrorDomain);

    EXPECT_TRUE(FileManager::createDirectoryAtPath(deep, true));
    EXPECT_TRUE(FileManager::createDirectoryAtPath(deep, true)) << "existing folder is fine";
    bool isDirectory = false;
    EXPECT_TRUE(FileManager::fileExistsAtPath(deep, &isDirectory));
    EXPECT_TRUE(isDirectory);

    // Without intermediates an existing folder is an error, although the same call with them has
    // just accepted it.
    EXPECT_FALSE(FileManager::createDirectoryAtPath(deep, false, &error));
    EXPECT_EQ(error.code, kFileWriteFileExistsError);

    write(root() / "file", "x");
    // Asking for intermediates excuses an existing folder only; an ordinary file of that name is
    // still in the way.
    EXPECT_FALSE(FileManager::createDirectoryAtPath(root() / "file", true, &error));
    EXPECT_EQ(error.code, kFileWriteFileExistsError);
    EXPECT_TRUE(FileManager::fileExistsAtPath(root() / "file", &isDirectory));
    EXPECT_FALSE(isDirectory);
}

TEST_F(FileManagerTest, MoveReportsExistingDestinationAsItsOwnError) {
    write(root() / "from", "new");
    write(root() / "to", "old");
    Error error;
    // A plain POSIX rename would silently replace "to". The move has to refuse instead and leave
    // both files with their old contents.
    EXPECT_FALSE(FileManager::moveItemAtPath(root() / "from", root() / "to", &error));
    EXPECT_EQ(error.domain, kCocoaErrorDomain);
    EXPECT_EQ(error.code, kFileWriteFileExistsError);
    EXPECT_EQ(read(root() / "to"), "old");
    EXPECT_EQ(read(root() / "from"), "new");

    EXPECT_FALSE(FileManager::moveItemAtPath(root() / "missing", root() / "elsewhere", &error));
    EXPECT_EQ(error.code, kFileNoSuchFileError);

    // Replacing a file by a move therefore takes two steps: the destination is removed first, then
    // the move succeeds.
    ASSERT_TRUE(FileManager::removeItemAtPath(root() / "to"));
    EXPECT_TRUE(FileManager::moveItemAtPath(root() / "from", root() / "to", &error));
    EXPECT_EQ(read(root() / "to"), "new");
    EXPECT_FALSE(FileManager::fileExistsAtPath(root() / "from"));
}

TEST_F(FileManagerTest, RemoveAndCopyWholeFolders) {
    ASSERT_TRUE(FileManager::createDirectoryAtPath(root() / "tree/sub", true));
    write(root() / "tree/sub/leaf", "leaf");
    write(root() / "tree/top", "top");

    Error error;
    EXPECT_TRUE(FileManager::copyItemAtPath(root() / "tree", root() / "copy", &error));
    EXPECT_EQ(read(root() / "copy/sub/leaf"), "leaf");
    // A second copy onto the existing folder is refused, not merged into it.
    EXPECT_FALSE(FileManager::copyItemAtPath(root() / "tree", root() / "copy", &error));
    EXPECT_EQ(error.code, kFileWriteFileExistsError);

    EXPECT_TRUE(FileManager::removeItemAtPath(root() / "tree", &error));
    EXPECT_FALSE(FileManager::fileExistsAtPath(root() / "tree"));
    // Removing what is already gone fails with its own code, so a caller that doesn't mind has to
    // check for it.
    EXPECT_FALSE(FileManager::removeItemAtPath(root() / "tree", &error));
    EXPECT_EQ(error.code, kFileNoSuchFileError);
}

TEST_F(FileManagerTest, WritesAtomicallyAndInPlace) {
    for (bool atomically : {true, false}) {
        SCOPED_TRACE(atomically);
        const Path path = root() / "data.bin";
        // Zero bytes in the middle of a buffer's life as text would end it early; here they stand
        // first and last, so the length must come from the buffer and not from a terminator.
        std::vector<std::uint8_t> bytes = {0, 1, 2, 255, 0};
        Error error;
        ASSERT_TRUE(FileManager::writeToFile(bytes, path, atomically, &error));
        EXPECT_EQ(FileManager::contentsAtPath(path), bytes);
        ASSERT_TRUE(FileManager::writeToFile(std::string_view("shorter"), path, atomically));
        EXPECT_EQ(read(path), "shorter");

        // Here the parent folders are missing, and unlike an append, a write does not make them.
        EXPECT_FALSE(
            FileManager::writeToFile(bytes, root() / "no/such/folder", atomically, &error));
        EXPECT_EQ(error.code, kFileNoSuchFileError);
    }
    // Nothing but the file itself is left behind by the atomic writes.
    auto entries = FileManager::contentsOfDirectoryAtPath(root());
    // Stops the test before front() could be called on a missing or empty listing.
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 1u);
    EXPECT_EQ(entries->front().name, "data.bin");
}

// Before the first frame, a durable write is whole and in place at once; only its folder's
// flush waits for the frame, once per folder, and the frame's work does it.
TEST_F(FileManagerTest, FolderFlushesWaitForTheFirstFrameOncePerFolder) {
    const Path dir = root();
    const Path other = dir / "other";
    // Made before the hold starts, so that only the writes below can add waiting flushes.
    ASSERT_TRUE(FileManager::createDirectoryAtPath(other, false));
    FirstFrame::holdUntilDrawn();
    ASSERT_TRUE(FileManager::writeToFile(std::string_view("one"), dir / "a.txt", true));
    ASSERT_TRUE(FileManager::writeToFile(std::string_view("two"), dir / "b.txt", true));
    ASSERT_TRUE(FileManager::writePrivateFile(std::string_view("key"), other / "k", true));
    // Three durable writes went to two folders: "a.txt" and "b.txt" share the flush of `dir`, and
    // "k" adds the one of `other`.
    EXPECT_EQ(FileManager::folderSyncsWaitingForFirstFrame(), 2u);
    EXPECT_EQ(read(dir / "a.txt"), "one");
    EXPECT_EQ(read(other / "k"), "key");
    // A write without the durable flag has no flush to wait for.
    ASSERT_TRUE(FileManager::writeToFile(std::string_view("three"), other / "c.txt", false));
    EXPECT_EQ(FileManager::folderSyncsWaitingForFirstFrame(), 2u);
    FirstFrame::drawn();
    // The count is already zero when drawn() returns, so the waiting flushes are taken up within
    // that call.
    EXPECT_EQ(FileManager::folderSyncsWaitingForFirstFrame(), 0u);
    // Once it is drawn, flushes happen at once again.
    ASSERT_TRUE(FileManager::writeToFile(std::string_view("four"), dir / "a.txt", true));
    EXPECT_EQ(FileManager::folderSyncsWaitingForFirstFrame(), 0u);
}

TEST_F(FileManagerTest, AppendsMakeTheFileAndItsFoldersThenAddAtTheEnd) {
    const Path path = root() / "logs" / "deeper" / "log.txt";
    // Neither "logs" nor "deeper" exists yet, so the first append has to make both as well as the
    // file; the second must keep what the first wrote.
    ASSERT_TRUE(FileManager::appendToFile("first\n", path));
    ASSERT_TRUE(FileManager::appendToFile("second\n", path));
    EXPECT_EQ(read(path), "first\nsecond\n");
    // A folder in the file's place cannot be appended to.
    EXPECT_FALSE(FileManager::appendToFile("x", root() / "logs"));
}

TEST_F(FileManagerTest, AtomicWriteKeepsTheModeOfTheReplacedFile) {
    const Path path = root() / "mode";
    write(path, "a");
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so a replacement
    // that took a fresh mode would show.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(FileManager::writeToFile(std::string_view("b"), path, true));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // st_mode also holds the file type, so it is masked down to the permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// `info` starts zeroed, so a failed stat reports the path and returns 0, which matches none of the
// modes expected here. It follows links, giving the mode of what a link points to.
unsigned modeOf(const Path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777;
}

// Sets the process's umask for the life of the object.
class Umask {
  public:
    // umask() can only be read by setting it, so the call that installs the new mask also yields
    // the old one. The mask belongs to the whole process, so other threads creating files
    // meanwhile are affected too.
    explicit Umask(mode_t mask) : old_(::umask(mask)) {}
    ~Umask() { ::umask(old_); }

  private:
    mode_t old_;
};

TEST_F(FileManagerTest, NewFilesGetWhatTheUmaskAllows) {
    struct Case {
        mode_t umask;
        unsigned mode;
    };
    // The expected mode is 0666 without the bits in the umask: 027 takes write from the group and
    // everything from others, which leaves 0640.
    const Case cases[] = {{022, 0644}, {077, 0600}, {002, 0664}, {027, 0640}};
    int n = 0;
    for (const auto& c : cases) {
        Umask mask(c.umask);
        for (bool atomically : {true, false}) {
            // The trace shows the umask in decimal, so 022 appears as 18.
            SCOPED_TRACE(std::to_string(c.umask) + (atomically ? " atomic" : " in place"));
            // Each write needs a fresh name, because replacing an existing file keeps that file's
            // mode and would hide the effect of the umask.
            const Path path = root() / ("new" + std::to_string(n++));
            ASSERT_TRUE(FileManager::writeToFile(std::string_view("x"), path, atomically));
            EXPECT_EQ(modeOf(path), c.mode);
        }
        const Path quick = root() / ("quick" + std::to_string(n++));
        // The write without a sync follows the same rule, and an empty span still makes a file.
        ASSERT_TRUE(
            FileManager::writeAtomicallyWithoutSync(std::span<const std::uint8_t>(), quick));
        EXPECT_EQ(modeOf(quick), c.mode);
    }
}

TEST_F(FileManagerTest, PrivateFoldersWhateverTheUmask) {
    // 0200 is the hard one: it takes the owner's own write bit, so a folder made with 0700 would
    // come out as 0500 and an ordinary user could not create the next one inside it.
    const mode_t masks[] = {0, 022, 077, 0200};
    int n = 0;
    for (mode_t umask : masks) {
        Umask mask(umask);
        SCOPED_TRACE(std::to_string(umask));
        const Path top = root() / ("private" + std::to_string(n++));
        // The second argument names the topmost folder that belongs to the program; from there
        // down to the first argument each folder must end up 0700.
        ASSERT_TRUE(FileManager::createPrivateFolders(top / "a" / "b", top));
        for (const Path& folder : {top, top / "a", top / "a" / "b"})
            EXPECT_EQ(modeOf(folder), 0700u) << folder;
    }
    // Folders of the program's own that an earlier run left wide are narrowed; one above
    // them (the user's own) is left as it is.
    Umask open(0);
    const Path above = root() / "above";
    ASSERT_EQ(::mkdir(above.c_str(), 0777), 0);
    ASSERT_EQ(::mkdir((above / "own").c_str(), 0777), 0);
    // "own" is named as the top, so it is narrowed and "inner" is made private, while "above"
    // stays 0777.
    ASSERT_TRUE(FileManager::createPrivateFolders(above / "own" / "inner", above / "own"));
    EXPECT_EQ(modeOf(above), 0777u);
    EXPECT_EQ(modeOf(above / "own"), 0700u);
    EXPECT_EQ(modeOf(above / "own" / "inner"), 0700u);
    // Called on a folder directly, narrowing applies to that folder itself.
    FileManager::narrowOwnFolder(above);
    EXPECT_EQ(modeOf(above), 0700u);
    // A missing folder is passed over and not created.
    FileManager::narrowOwnFolder(above / "missing");
    EXPECT_FALSE(FileManager::fileExistsAtPath(above / "missing"));
    // A link in the folder's place is not a private folder.
    std::filesystem::create_directory_symlink(above / "own", above / "link");
    // The link leads to a folder that is already 0700, so checking the mode through the link would
    // accept it; the refusal has to come from looking at the link itself.
    EXPECT_FALSE(FileManager::createPrivateFolders(above / "link"));
}

TEST_F(FileManagerTest, PrivateFilesAreReadableByTheirOwnerOnlyWhateverTheUmask) {
    // A umask of 0 removes nothing, so the 0600 below can only come from the write itself.
    Umask open(0);
    const Path path = root() / "private";
    ASSERT_TRUE(FileManager::writePrivateFile(std::string_view("secret"), path, true));
    EXPECT_EQ(modeOf(path), 0600u);
    // Replacing a file that others could read makes it private too.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    // Unlike an ordinary replacement, which keeps the old mode, a private write must drop the 0666
    // just set.
    ASSERT_TRUE(FileManager::writePrivateFile(std::string_view("again"), path, false));
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(read(path), "again");
    // Both writes have finished by now, so only the file itself may be listed.
    auto entries = FileManager::contentsOfDirectoryAtPath(root());
    ASSERT_TRUE(entries);
    EXPECT_EQ(entries->size(), 1u) << "a temporary file was left behind";
}

TEST_F(FileManagerTest, PreferencesAndArchivesStayPrivate) {
    Umask open(0);
    UserDefaults::standard().setObject("v", "k");
    // Synchronize comes before the mode is read, as the preferences file must be on disk by then.
    ASSERT_TRUE(UserDefaults::standard().synchronize());
    EXPECT_EQ(modeOf(UserDefaults::standard().path()), 0600u);
    const Path archive = Sandbox::caches() / "state.dat";
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(ArchiveValue::int32(3), archive));
    // Nobody asked for privacy in these calls: archives and preferences have to choose it
    // themselves, even with the umask open.
    EXPECT_EQ(modeOf(archive), 0600u);
}

TEST_F(FileManagerTest, ReadingMissingOrFolderIsAnError) {
    Error error;
    EXPECT_FALSE(FileManager::contentsAtPath(root() / "missing", &error));
    // Reading has its own code for a missing file, apart from the one that moving, removing and
    // writing report.
    EXPECT_EQ(error.code, kFileReadNoSuchFileError);
    // The error's user info carries the path that failed, so a report can name the file.
    EXPECT_EQ(json::string(error.userInfo(), kFilePathErrorKey), (root() / "missing").string());
    // A folder exists but has no contents to read, so it gets the general read error and not the
    // one for a missing file.
    EXPECT_FALSE(FileManager::contentsAtPath(root(), &error));
    EXPECT_EQ(error.code, kFileReadUnknownError);
    write(root() / "empty", "");
    // An empty file is a success with no bytes, which callers must not confuse with the missing
    // value of a failed read.
    EXPECT_EQ(FileManager::contentsAtPath(root() / "empty"), std::vector<std::uint8_t>{});
}

TEST_F(FileManagerTest, ShallowListingIncludesHiddenEntriesWithTheirKind) {
    // "inner" must not show up in the listing, which covers one level only.
    ASSERT_TRUE(FileManager::createDirectoryAtPath(root() / ".hidden/inner", true));
    ASSERT_TRUE(FileManager::createDirectoryAtPath(root() / "folder", true));
    write(root() / ".dotfile", "");
    write(root() / "plain", "");
    auto entries = FileManager::contentsOfDirectoryAtPath(root());
    ASSERT_TRUE(entries);
    std::vector<std::pair<std::string, bool>> seen;
    for (const auto& entry : *entries)
        seen.emplace_back(entry.name, entry.isDirectory);
    // A directory is listed in no fixed order, so the entries are sorted before they are compared.
    std::sort(seen.begin(), seen.end());
    const std::vector<std::pair<std::string, bool>> expected = {
        {".dotfile", false}, {".hidden", true}, {"folder", true}, {"plain", false}};
    EXPECT_EQ(seen, expected);

    Error error;
    EXPECT_FALSE(FileManager::contentsOfDirectoryAtPath(root() / "missing", &error));
    EXPECT_EQ(error.code, kFileReadNoSuchFileError);
}

TEST_F(FileManagerTest, FolderSizeAndFileListingAreRecursive) {
    ASSERT_TRUE(FileManager::createDirectoryAtPath(root() / "cache/00/ff", true));
    write(root() / "cache/a", std::string(100, 'a'));
    write(root() / "cache/00/b", std::string(20, 'b'));
    write(root() / "cache/00/ff/.c", std::string(3, 'c'));
    // If the link were followed, the contents of /usr would be added to the size and to the
    // listing.
    ASSERT_EQ(::symlink("/usr", (root() / "cache/link").c_str()), 0);
    // 100 + 20 + 3 bytes from the files at three depths, the hidden one included; the link and the
    // folders add nothing.
    EXPECT_EQ(FileManager::folderSize(root() / "cache"), 123u);
    // A missing folder counts as empty, with no error to report it.
    EXPECT_EQ(FileManager::folderSize(root() / "missing"), 0u);

    auto files = FileManager::filesWithAttributesAtPath(root() / "cache");
    // The three sizes differ, so sorting by size gives one fixed order: 3, 20, 100.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.size < b.size; });
    // The indexing below needs exactly these three files, so the test stops here if the count is
    // off.
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, root() / "cache/00/ff/.c");
    EXPECT_EQ(files[1].path, root() / "cache/00/b");
    EXPECT_EQ(files[2].size, 100u);
    for (const auto& file : files)
        EXPECT_GT(file.modificationDate, 1.6e9);
}

TEST_F(FileManagerTest, FreeSpaceAndBackupExclusion) {
    auto free = FileManager::systemFreeSize(sandbox());
    ASSERT_TRUE(free);
    EXPECT_GT(*free, 0u);
    // A path that does not exist gives no value, so it cannot be mistaken for a full disk.
    EXPECT_FALSE(FileManager::systemFreeSize(root() / "missing"));

    write(root() / "item", "x");
    // Both a file and a folder can be marked; only a missing item is refused.
    EXPECT_TRUE(FileManager::setExcludedFromBackup(root() / "item"));
    EXPECT_TRUE(FileManager::setExcludedFromBackup(root()));
    Error error;
    EXPECT_FALSE(FileManager::setExcludedFromBackup(root() / "missing", &error));
    EXPECT_EQ(error.code, kFileNoSuchFileError);
}

TEST_F(FileManagerTest, ReadAtMostStopsAtTheLimitOrTheEnd) {
    // `held` is put into the pipe, `read` is what a call with `limit` must return, and `rest` is
    // what a second call must still find. With "abcdef" and a limit of 3, the first takes "abc"
    // and leaves "def".
    const struct {
        const char* name;
        std::string held;
        std::size_t limit;
        std::string read;
        std::string rest;
    } cases[] = {
        {"below the length", "abcdef", 3, "abc", "def"},
        {"the length itself", "abcdef", 6, "abcdef", ""},
        {"one more than the length", "abcdef", 7, "abcdef", ""},
        {"no limit at all", "abcdef", 0, "", "abcdef"},
        {"nothing held", "", 4, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // The few bytes fit in the pipe's buffer, so this write does not block although nobody is
        // reading yet.
        ASSERT_EQ(::write(ends[1], c.held.data(), c.held.size()), ssize_t(c.held.size()));
        ::close(ends[1]);
        // The write end is closed by now. With a limit of 7 and only six bytes held, the read
        // would otherwise wait for a seventh instead of seeing the end.
        EXPECT_EQ(FileManager::readAtMost(ends[0], c.limit), c.read);
        // It reads on from where the descriptor stands.
        EXPECT_EQ(FileManager::readAtMost(ends[0], 64), c.rest);
        ::close(ends[0]);
    }
    // A failed read gives the same empty string as an empty input, so the result alone does not
    // tell them apart.
    EXPECT_EQ(FileManager::readAtMost(-1, 8), "") << "a descriptor that is not open";
}

// Whether the thread `tid` of this process sleeps in a read of `fd` (the kernel names the call
// a thread is blocked in, and its first argument; a running thread reads "running").
bool sleepsReading(pid_t tid, int fd) {
    std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long call = -1;
    std::string firstArgument;
    // "running" is not a number, so the first extraction fails and the answer is false.
    if (!(file >> call >> firstArgument))
        return false;
    // The argument is converted only when the call is a read; for other calls it need not be a
    // descriptor.
    return call == SYS_read && std::stol(firstArgument, nullptr, 16) == fd;
}

// Spins until `done`; false when the hang guard ran out first.
bool spinUntil(const std::function<bool()>& done) {
    // The deadline is set once, before the loop, on a clock that does not jump when the system
    // time is changed.
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration<double>(testsupport::guardSeconds());
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // guard allows.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Global because a signal handler is a plain function pointer and cannot capture anything.
std::atomic<int> gInterruptions{0};

// SIGUSR1 handled by counting, without SA_RESTART, for the guard's lifetime.
class InterruptingSignal {
  public:
    InterruptingSignal() {
        // A handler may only touch atomics that are lock-free; one with a lock could deadlock
        // against the very thread it interrupted.
        static_assert(std::atomic<int>::is_always_lock_free);
        // Zeroed first, which leaves sa_flags at 0. Without SA_RESTART the kernel makes the
        // sleeping read fail instead of resuming it unseen.
        struct sigaction counting {};
        counting.sa_handler = [](int) { ++gInterruptions; };
        sigemptyset(&counting.sa_mask);
        // The earlier action is saved in `before_` by the same call, for the destructor to put
        // back.
        installed_ = ::sigaction(SIGUSR1, &counting, &before_) == 0;
    }
    ~InterruptingSignal() {
        // If installing failed, `before_` is still zeroed, and restoring it would set the default
        // action in place of whatever was there.
        if (installed_)
            ::sigaction(SIGUSR1, &before_, nullptr);
    }
    // The constructor has no result to return, so the test asks here before it sends any signal.
    bool installed() const { return installed_; }

  private:
    struct sigaction before_ {};
    bool installed_ = false;
};

// A read that sleeps for a writer that pauses is woken by a signal whose handler does not ask
// for the call to be restarted: the read fails with EINTR, and every byte up to the limit must
// still come back.
TEST_F(FileManagerTest, ReadAtMostReadsOnAfterASignalInterruptsItsRead) {
    // The test has to know that the reader is asleep before it interrupts it, which only this
    // kernel file tells; without it the test is skipped.
    if (!std::ifstream("/proc/thread-self/syscall").good())
        GTEST_SKIP() << "the kernel does not say which call a thread sleeps in";
    // Must be in place before the signal is sent: the default action of SIGUSR1 ends the process.
    InterruptingSignal signal;
    ASSERT_TRUE(signal.installed());
    // In the second case "abc" is taken first, then "def" out of "defgh" after the interruption
    // fills the limit of 6, and "gh" stays in the pipe.
    const struct {
        const char* name;
        std::string first;  // written before the reader starts
        std::string later;  // written once the signal has interrupted the sleeping read
        std::size_t limit;
        std::string read;
        std::string rest;
    } cases[] = {
        {"interrupted before any byte came", "", "abcdefgh", 6, "abcdef", "gh"},
        {"interrupted after part came", "abc", "defgh", 6, "abcdef", "gh"},
        {"the writer ends before the limit", "ab", "cd", 8, "abcd", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        ASSERT_EQ(::write(ends[1], c.first.data(), c.first.size()), ssize_t(c.first.size()));
        // Zero means the reader has not started yet; it is set from inside the thread because the
        // kernel's thread id is known only there.
        std::atomic<pid_t> readerID{0};
        // Not atomic: the reader fills it and the test looks at it only after the join.
        std::string read;
        std::thread reader([&] {
            readerID = ::gettid();
            read = FileManager::readAtMost(ends[0], c.limit);
        });
        // Asleep in the read that waits for the rest, the first bytes (if any) taken.
        const bool asleep =
            spinUntil([&] { return readerID != 0 && sleepsReading(readerID, ends[0]); });
        // A pipe read returns what is there without waiting, so a reader asleep here has already
        // emptied the pipe of the first bytes.
        EXPECT_TRUE(asleep) << "the reader never slept in its read";
        if (asleep) {
            // Taken before the signal is sent, otherwise a quick handler could count first and the
            // wait below would never see a change.
            const int interruptions = gInterruptions;
            // Aimed at the reader thread alone; a signal to the process could be handled by
            // another thread and leave the read asleep.
            EXPECT_EQ(::pthread_kill(reader.native_handle(), SIGUSR1), 0);
            // The handler runs as the interrupted read returns: how it returned is settled.
            EXPECT_TRUE(spinUntil([&] { return gInterruptions > interruptions; }))
                << "the signal was never handled";
            // Written only after the interruption. Bytes arriving earlier would wake the read
            // normally, and it would never fail with EINTR.
            EXPECT_EQ(::write(ends[1], c.later.data(), c.later.size()), ssize_t(c.later.size()));
        }
        ::close(ends[1]);
        // The write end is closed before the join, so a reader still short of its limit meets the
        // end of the pipe and returns. Joining first could hang, as in the last case, where only
        // four of eight bytes ever come.
        reader.join();
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(FileManager::readAtMost(ends[0], 64), c.rest);
        ::close(ends[0]);
    }
}

}  // namespace
