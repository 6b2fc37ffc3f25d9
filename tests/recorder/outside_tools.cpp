/*
 * Runs apngdis and pngcheck through the shell and turns their results into values the tests can
 * compare. run gathers a command's output and exit status; apngdis_frames then finds the files
 * written beside the input, decodes each picture with the tests' own reader and hands it on in
 * frame order, deleting the files as it goes.
 */
#include "tests/recorder/outside_tools.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include "tests/recorder/apng_reader.h"

namespace {

// Makes one shell word of any text. A quote inside closes the string, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

Verdict run(const std::string& command) {
    Verdict verdict;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return verdict;
    char buffer[4096];
    for (std::size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        verdict.output.append(buffer, got);
    }
    const int status = pclose(pipe);
    // A shell that did not exit normally gives -1, the same as a pipe that could not be opened, so
    // neither passes for success.
    verdict.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return verdict;
}

}  // namespace

std::string apngdis_frames(const std::string& path, const OutsideFrameVisitor& visit) {
    long frames = 0;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    const Verdict verdict = run(quoted(APNGDIS) + " " + quoted(path) + " frame");
    if (verdict.status != 0) return "apngdis: " + verdict.output;
    // frame1.png ... frame9.png, or frame01.png ... as the count needs.
    std::map<long, std::filesystem::path> pictures;
    // The directory is listed in no set order; the map sorts by number, so that frame10 follows
    // frame9 and not frame1.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 9 && name.starts_with("frame") && name.ends_with(".png")) {
            // The 9 is the length of "frame" and ".png" together: frame07.png has 11 characters,
            // leaving "07", which is read as 7.
            pictures[std::stol(name.substr(5, name.size() - 9))] = entry.path();
        }
    }
    for (const auto& [number, picture] : pictures) {
        // Numbers must run from 1 without a gap: files 1 and 3 alone report that frame 2 was
        // skipped.
        if (number != ++frames) return "apngdis skipped frame " + std::to_string(frames);
        std::filesystem::path delay = picture;
        delay.replace_extension(".txt");
        const ApngFile still = read_apng_file(picture.string());
        if (!still.error.empty()) return picture.string() + ": " + still.error;
        OutsideFrame frame;
        frame.picture = still.still_picture;
        std::ifstream text(delay);
        std::string line;
        std::getline(text, line);
        if (std::sscanf(line.c_str(), "delay=%d/%d", &frame.delay_numerator,
                        &frame.delay_denominator) != 2) {
            return delay.string() + " says " + line;
        }
        std::filesystem::remove(picture);
        std::filesystem::remove(delay);
        visit(frame);
    }
    if (frames == 0) return "apngdis wrote no frame";
    return "";
}

Verdict pngcheck(const std::string& path) {
    return run(quoted(PNGCHECK) + " " + quoted(path));
}
