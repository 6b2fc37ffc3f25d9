// Where a screenshot goes: the folder the desktop's lookup names, run as a
// program of the tests' own, else the home folder.

#include "platform/window/pictures_folder.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/window/program_output.h"
#include "tests/support/case_name.h"
#include "tests/support/scratch_folder.h"
#include "tests/window/fake_program.h"
#include "tests/window/variable_set_to.h"

namespace window {
namespace {

using std::chrono::milliseconds;

// A scratch home, a pictures folder beside it, and a file that is no
// folder; PICTURES stands for the pictures folder's path in a fake
// program's body, SCRATCH for the scratch folder's.
class FakeLookup : public testing::Test {
  protected:
    FakeLookup() {
        std::filesystem::create_directory(home_);
        std::filesystem::create_directory(pictures_);
        std::ofstream(scratch_.path() / "a-file") << "not a folder";
    }

    PicturesLookup lookup_running(std::string body, milliseconds wait = milliseconds(5000)) {
        for (const auto& [word, value] :
             {std::pair<std::string, std::string>{"PICTURES", pictures_.string()},
              {"SCRATCH", scratch_.string()}}) {
            for (auto at = body.find(word); at != std::string::npos; at = body.find(word, at)) {
                body.replace(at, word.size(), value);
                at += value.size();
            }
        }
        const std::filesystem::path program = scratch_.path() / "lookup";
        write_fake_program(program, body);
        return {program.string(), wait};
    }

    // The child whose id the fake program wrote to SCRATCH/pid has ended
    // and been waited for.
    bool child_gone() const {
        std::ifstream in(scratch_.path() / "pid");
        pid_t pid = 0;
        if (!(in >> pid) || pid <= 0) return false;
        return kill(pid, 0) != 0 && errno == ESRCH;
    }

    ScratchFolder scratch_;
    std::filesystem::path home_ = scratch_.path() / "home";
    std::filesystem::path pictures_ = scratch_.path() / "Pictures";
    VariableSetTo home_set_{"HOME", home_.c_str()};
};

struct LookupCase {
    std::string name;
    std::string body;
    bool gives_pictures;  // else the home folder
};

void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << c.name;
}

class PicturesFolder : public FakeLookup, public testing::WithParamInterface<LookupCase> {};

TEST_P(PicturesFolder, IsTheFolderTheLookupNamesElseHome) {
    const std::filesystem::path folder = pictures_folder(lookup_running(GetParam().body));
    EXPECT_EQ(folder, GetParam().gives_pictures ? pictures_ : home_);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, PicturesFolder,
    testing::Values(LookupCase{"AnExistingFolder", "echo PICTURES", true},
                    LookupCase{"WithoutItsEndOfLine", "printf %s PICTURES", true},
                    LookupCase{"WithWordsOnItsErrorOutput", "echo no such thing >&2; echo PICTURES",
                               true},
                    LookupCase{"ThatFailedAfterSayingIt", "echo PICTURES; exit 1", false},
                    LookupCase{"ThatWasKilled", "echo PICTURES; kill -9 $$", false},
                    LookupCase{"Nothing", "true", false},
                    LookupCase{"Junk", "echo 'no folder at all'", false},
                    LookupCase{"ARelativePath", "cd SCRATCH; echo Pictures", false},
                    LookupCase{"AFolderThatDoesNotExist", "echo SCRATCH/Photos", false},
                    LookupCase{"AFileNotAFolder", "echo SCRATCH/a-file", false},
                    LookupCase{"TwoLines", "echo PICTURES; echo PICTURES", false},
                    LookupCase{"MoreThanAPath", "head -c 5000 /dev/zero | tr '\\0' /", false}),
    CaseName{});

TEST_F(FakeLookup, AMissingLookupGivesHome) {
    EXPECT_EQ(pictures_folder({(scratch_.path() / "no-such-program").string(), milliseconds(5000)}),
              home_);
}

TEST_F(FakeLookup, AnAnswerTooLateGivesHomeAndTheLookupIsEnded) {
    const auto lookup = lookup_running("echo $$ > SCRATCH/pid; exec sleep 30", milliseconds(200));
    EXPECT_EQ(pictures_folder(lookup), home_);
    EXPECT_TRUE(child_gone());
}

TEST_F(FakeLookup, ALookupThatAnswersButDoesNotEndGivesHomeAndIsEnded) {
    const auto lookup = lookup_running(
        "echo $$ > SCRATCH/pid; echo PICTURES; exec >&-; exec sleep 30", milliseconds(200));
    EXPECT_EQ(pictures_folder(lookup), home_);
    EXPECT_TRUE(child_gone());
}

// The standard signals (1 to 31) of a mask that /proc gives in hexadecimal.
unsigned long standard_signals(const std::string& hexadecimal) {
    constexpr unsigned long STANDARD = 0x7FFFFFFF;
    return std::stoul(hexadecimal.substr(hexadecimal.size() - 8), nullptr, 16) & STANDARD;
}

// The window ignores SIGPIPE and blocks signals around its calls to the
// display: none of that goes on in the lookup. (The C library keeps its
// own two signals, 32 and 33, away from every program it starts.)
TEST_F(FakeLookup, TheLookupStartsWithNoSignalIgnoredOrBlocked) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipe_was {};
    sigaction(SIGPIPE, &ignore, &pipe_was);
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigset_t mask_was;
    sigprocmask(SIG_BLOCK, &term, &mask_was);

    const std::filesystem::path program = scratch_.path() / "signals";
    // Its own masks, from the program the lookup is once it starts.
    write_fake_program(program, "exec sed -n 's/^Sig\\(Blk\\|Ign\\):\\t//p' /proc/self/status");
    const auto seen = output_of(program.string(), "PICTURES", milliseconds(5000), 4096);

    sigprocmask(SIG_SETMASK, &mask_was, nullptr);
    sigaction(SIGPIPE, &pipe_was, nullptr);
    ASSERT_TRUE(seen.has_value());
    std::istringstream masks(*seen);
    std::string blocked;
    std::string ignored;
    ASSERT_TRUE(masks >> blocked >> ignored) << *seen;
    EXPECT_EQ(standard_signals(blocked), 0u) << "blocked: " << blocked;
    EXPECT_EQ(standard_signals(ignored), 0u) << "ignored: " << ignored;
}

TEST_F(FakeLookup, TheLookupIsAskedForThePicturesFolderAlone) {
    write_fake_program(scratch_.path() / "arguments", "echo \"$#:$1\"");
    EXPECT_EQ(
        output_of((scratch_.path() / "arguments").string(), "PICTURES", milliseconds(5000), 4096),
        "1:PICTURES\n");
}

struct HomeCase {
    std::string name;
    const char* home;  // $HOME, or none
    bool is_it;        // else the user database's
};

void PrintTo(const HomeCase& c, std::ostream* out) {
    *out << c.name;
}

class HomeFolder : public testing::TestWithParam<HomeCase> {};

TEST_P(HomeFolder, IsHomeWhereItIsAnAbsolutePath) {
    std::filesystem::path from_the_database;
    {
        const VariableSetTo unset("HOME", nullptr);
        from_the_database = home_folder();
    }
    ASSERT_TRUE(from_the_database.is_absolute());
    const VariableSetTo home("HOME", GetParam().home);
    EXPECT_EQ(home_folder(),
              GetParam().is_it ? std::filesystem::path(GetParam().home) : from_the_database);
}

INSTANTIATE_TEST_SUITE_P(Homes, HomeFolder,
                         testing::Values(HomeCase{"Absolute", "/somewhere/else", true},
                                         HomeCase{"Relative", "somewhere", false},
                                         HomeCase{"Empty", "", false},
                                         HomeCase{"Unset", nullptr, false}),
                         CaseName{});

}  // namespace
}  // namespace window
