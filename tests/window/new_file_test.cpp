// Saving a new file: beside its name first, then under the first free name,
// never over another file.

#include "platform/window/new_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/forked_child.h"
#include "tests/support/scratch_folder.h"

namespace window {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) {
    return {text.begin(), text.end()};
}

// Every file of `folder` (hidden ones too) with what it holds.
std::map<std::string, std::string> files_in(const std::filesystem::path& folder) {
    // Sorted by name, so the unspecified order of a directory listing does not matter when two
    // maps are compared.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                   std::istreambuf_iterator<char>()};
    }
    return files;
}

// Names by number, counted from 0, which is where the tests expect the search to begin.
std::string numbered(int copy) {
    return "picture-" + std::to_string(copy) + ".png";
}

// GoogleTest builds a new fixture for each test, so each starts with a folder of its own and the
// numbering begins again at 0.
class NewFile : public testing::Test {
  protected:
    ScratchFolder folder_;
};

TEST_F(NewFile, TakesTheFirstNameAndHoldsTheBytes) {
    const auto path = save_new_file(folder_.path(), numbered, bytes_of("a picture"));
    EXPECT_EQ(path, folder_.path() / "picture-0.png");
    // Comparing the whole folder, and not just the saved file, also catches a temporary file left
    // behind under another name.
    EXPECT_EQ(files_in(folder_.path()),
              (std::map<std::string, std::string>{{"picture-0.png", "a picture"}}));
}

TEST_F(NewFile, NeverReplacesAFileButTakesTheNextName) {
    // The unnamed stream closes at the end of the statement, so the text is in the file before the
    // save begins.
    std::ofstream(folder_.path() / "picture-0.png") << "first";
    std::ofstream(folder_.path() / "picture-1.png") << "second";
    const auto path = save_new_file(folder_.path(), numbered, bytes_of("third"));
    EXPECT_EQ(path, folder_.path() / "picture-2.png");
    EXPECT_EQ(
        files_in(folder_.path()),
        (std::map<std::string, std::string>{
            {"picture-0.png", "first"}, {"picture-1.png", "second"}, {"picture-2.png", "third"}}));
}

TEST_F(NewFile, OneAfterAnotherEachGetsANameOfItsOwn) {
    for (int i = 0; i < 3; ++i) {
        save_new_file(folder_.path(), numbered, bytes_of("copy " + std::to_string(i)));
    }
    EXPECT_EQ(files_in(folder_.path()),
              (std::map<std::string, std::string>{{"picture-0.png", "copy 0"},
                                                  {"picture-1.png", "copy 1"},
                                                  {"picture-2.png", "copy 2"}}));
}

TEST_F(NewFile, IsAnOrdinaryFileForTheUmask) {
    // The mask belongs to the whole process, so it is put back before the assertions, one of which
    // can leave the test early. An ordinary file starts from 0666, and taking away 027 leaves
    // 0640; a file kept private to its owner, 0600, would fail.
    const mode_t was = umask(027);
    const auto path = save_new_file(folder_.path(), numbered, bytes_of("x"));
    umask(was);
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mode also holds the file's type, which the mask 0777 removes.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(NewFile, WhenEveryNameIsTakenItSaysSoAndLeavesNothing) {
    std::ofstream(folder_.path() / "taken.png") << "kept";
    try {
        // The name is the same whatever the number, so no free one can be found: the search has to
        // give up with an error instead of going on for ever.
        save_new_file(
            folder_.path(), [](int) { return std::string("taken.png"); }, bytes_of("new"));
        FAIL() << "saved over a file";
    } catch (const CannotSave& failure) {
        EXPECT_EQ(std::string(failure.what()), "File exists");
    }
    // The old text shows that the file was not written over, and the single entry that nothing was
    // left beside it.
    EXPECT_EQ(files_in(folder_.path()),
              (std::map<std::string, std::string>{{"taken.png", "kept"}}));
}

struct UnusableFolder {
    std::string name;
    std::string folder;  // below the scratch folder
    // Compared in full with the exception's text, which is the system's own message for the error.
    std::string reason;
};

void PrintTo(const UnusableFolder& c, std::ostream* out) {
    *out << c.name;
}

class UnusableFolderForANewFile : public testing::TestWithParam<UnusableFolder> {};

TEST_P(UnusableFolderForANewFile, SaysWhy) {
    ScratchFolder scratch;
    // Serves two ends: in one case it stands where a folder is needed, and in both it is the one
    // entry allowed afterwards, which also shows that the missing folder was not created.
    std::ofstream(scratch.path() / "a-file") << "x";
    try {
        save_new_file(scratch.path() / GetParam().folder, numbered, bytes_of("x"));
        FAIL() << "saved";
    } catch (const CannotSave& failure) {
        EXPECT_EQ(std::string(failure.what()), GetParam().reason);
    }
    EXPECT_EQ(files_in(scratch.path()), (std::map<std::string, std::string>{{"a-file", "x"}}));
}

INSTANTIATE_TEST_SUITE_P(Folders, UnusableFolderForANewFile,
                         testing::Values(UnusableFolder{"Missing", "missing",
                                                        "No such file or directory"},
                                         UnusableFolder{"AFile", "a-file", "Not a directory"}),
                         CaseName{});

// Saves more than the file size limit lets it: 0 when it said so and left
// nothing in `folder`.
int save_past_the_limit(const std::filesystem::path& folder) {
    // Writing past the limit raises this signal, which by default ends the process. Ignored, it
    // lets the write fail with an error that the save can report.
    std::signal(SIGXFSZ, SIG_IGN);
    // The save of 4000 bytes below has room for the first 1000, so it fails with part of the file
    // already written, the case in which something could be left behind.
    const rlimit limit{1000, 1000};
    // A status of its own, so that a limit that could not be set is not mistaken for a failed
    // check, which gives 1.
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    bool said = false;
    try {
        save_new_file(folder, numbered, std::vector<std::uint8_t>(4000, 7));
    } catch (const CannotSave& failure) {
        said = std::string(failure.what()) == "File too large";
    }
    // Both must hold: the right reason was given, and the partly written file is gone.
    return said && std::filesystem::is_empty(folder) ? 0 : 1;
}

// A disk that fills while the file is written: a file size limit in a child
// of the test's own.
TEST_F(NewFile, AFullDiskLeavesNothing) {
    SKIP_WHERE_A_FORKED_CHILD_NEVER_RUNS();
    // The limit and the ignored signal would stay in force for later tests, so they are set in the
    // child this macro starts. The child's exit status carries the result back.
    EXPECT_EXIT(std::exit(save_past_the_limit(folder_.path())), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace window
