/*
 * Exercises a writer that builds its output in a file next to the target and gives it the target's
 * name only on keep(). The tests look from outside: at what the target holds, which names are left
 * in the folder, and which mode, message or signal results. Each test has a scratch folder of its
 * own. Whatever would limit or kill the process runs in a child through EXPECT_EXIT, and the
 * parent goes on with its checks.
 */
#include "platform/recorder/file_beside.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"
#include "tests/support/scratch_folder.h"

namespace {

using recorder::CannotWrite;
using recorder::FileBeside;

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> names_in(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class FileBesideItsName : public testing::Test {
  protected:
    // Declared before path_, whose initialiser uses it: members are set up in the order they are
    // declared.
    ScratchFolder folder_;
    std::filesystem::path path_ = folder_.path() / "run.png";
};

TEST_F(FileBesideItsName, TakesTheNameWholeWhenKept) {
    FileBeside file(path_);
    file.append(bytes_of("head ????"));
    file.append(bytes_of(" tail"));
    // Writes over the bytes from offset 5, just after "head ", so the four question marks become
    // "done" while the tail appended earlier stays where it is.
    file.replace(5, bytes_of("done"));
    EXPECT_EQ(file.beside().parent_path(), folder_.path()) << "renamed within its folder";
    EXPECT_FALSE(std::filesystem::exists(path_)) << "nothing under the name before it is whole";
    file.keep();
    EXPECT_EQ(contents(path_), "head done tail");
    EXPECT_EQ(names_in(folder_.path()), (std::set<std::string>{"run.png"}));
}

TEST_F(FileBesideItsName, ReplacesAnOldFileOnlyWhenKept) {
    std::ofstream(path_) << "old";
    {
        // Goes out of scope at the end of this block without keep(), so the old contents must
        // survive and the file beside them must go.
        FileBeside dropped(path_);
        dropped.append(bytes_of("new"));
    }
    EXPECT_EQ(contents(path_), "old");
    EXPECT_EQ(names_in(folder_.path()), (std::set<std::string>{"run.png"})) << "nothing left";
    FileBeside kept(path_);
    kept.append(bytes_of("new"));
    kept.keep();
    EXPECT_EQ(contents(path_), "new");
}

TEST_F(FileBesideItsName, IsAnOrdinaryFileForTheUmask) {
    // The mask belongs to the whole process, so the old one is put back before the assertions, the
    // first of which can leave the test early.
    const mode_t mask = umask(027);
    {
        FileBeside file(path_);
        file.keep();
    }
    umask(mask);
    struct stat status {};
    ASSERT_EQ(stat(path_.c_str(), &status), 0);
    // An ordinary new file asks for 0666, and the mask 027 takes away the group's write bit and
    // all bits of others: 0666 & ~027 = 0640. A file made private to its owner (0600) would fail
    // here.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

struct Unwritable {
    std::string name;
    std::string path;  // below the scratch folder
    std::string reason;
};

void PrintTo(const Unwritable& c, std::ostream* out) {
    *out << c.name;
}

class UnwritableName : public testing::TestWithParam<Unwritable> {};

TEST_P(UnwritableName, SaysThePathAndWhy) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "folder");
    const std::string path = folder.string() + "/" + GetParam().path;
    try {
        // The constructor itself has to throw, before any byte is appended; reaching the next line
        // fails the test.
        FileBeside file(path);
        FAIL() << "opened " << path;
    } catch (const CannotWrite& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + path + ": " + GetParam().reason);
    }
    EXPECT_EQ(names_in(folder.path()), (std::set<std::string>{"folder"})) << "nothing left";
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnwritableName,
    testing::Values(Unwritable{"NoSuchFolder", "missing/run.png", "No such file or directory"},
                    Unwritable{"AFolder", "folder", "Is a directory"},
                    Unwritable{"AFolderWithASlash", "folder/", "Is a directory"}),
    CaseName{});

// Writes more than the file size limit lets it: 0 when it said so, with the
// path, and left nothing in `folder`.
int write_past_the_limit(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored the write fails with EFBIG instead, which is the "File too large" expected below.
    std::signal(SIGXFSZ, SIG_IGN);
    // The soft and the hard limit are both 1000 bytes, so the 4000 bytes appended below cannot
    // fit. The limit holds for the whole process, which is why this runs in a child.
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    bool said = false;
    try {
        FileBeside file(path);
        file.append(std::vector<std::uint8_t>(4000, 7));
        file.keep();
    } catch (const CannotWrite& error) {
        said = std::string(error.what()) == "cannot write " + path.string() + ": File too large";
    }
    // Leaving the try block has already destroyed the FileBeside, so the folder is looked at after
    // its cleanup. The result becomes the child's exit code, with 2 kept for a limit that could
    // not be set.
    return said && names_in(folder).empty() ? 0 : 1;
}

// A disk that fills while the file is written: a file size limit in a child
// of the test's own.
TEST_F(FileBesideItsName, AFullDiskLeavesNothing) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    EXPECT_EXIT(std::exit(write_past_the_limit(path_, folder_.path())), testing::ExitedWithCode(0),
                "");
}

// Ended by a signal while the file is written (Ctrl+C, SIGTERM): it leaves
// nothing, and the process still ends by the signal.
void write_then_end_by(const std::filesystem::path& path, int signal_number) {
    FileBeside file(path);
    file.append(bytes_of("part of it"));
    // Raised while file is still in scope: a signal that ends the process runs no destructors, so
    // the cleanup cannot rely on one.
    raise(signal_number);
}

TEST_F(FileBesideItsName, ASignalThatEndsTheProcessLeavesNothing) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    for (const int signal_number : {SIGTERM, SIGINT}) {
        // KilledBySignal looks at how the child ended, so a handler that cleaned up and then
        // called exit would not pass.
        EXPECT_EXIT(write_then_end_by(path_, signal_number), testing::KilledBySignal(signal_number),
                    "");
        EXPECT_TRUE(std::filesystem::is_empty(folder_.path())) << signal_number;
    }
}

TEST_F(FileBesideItsName, PutsBackTheSignalsWhenKept) {
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        FileBeside file(path_);
        file.keep();
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    // The handler in place before the FileBeside was made must be back once it has been kept and
    // destroyed.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
