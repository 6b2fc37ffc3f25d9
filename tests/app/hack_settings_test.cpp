// The files the screensavers read, held against the command line they give
// the program: XScreenSaver's settings file (its command, and the speed
// slider's option at each end and at its default) and the entry MATE's and
// Xfce's screensavers run.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "animation/constants.h"
#include "app/command_line.h"

namespace {

// A path that cannot be opened gives an empty string, with no error raised here, so each test has
// to notice missing text itself.
std::string file_text(const char* path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The value of `attribute` in the first element named `element`.
std::string attribute_of(const std::string& xml, const std::string& element,
                         const std::string& attribute) {
    std::smatch found;
    // Both names go into the pattern as regex text. The word boundary before the attribute keeps
    // "low" from matching inside "_low", and [^>]* lets a tag run over several lines without
    // leaving it.
    const std::regex tag("<" + element + "\\b[^>]*\\b" + attribute + "=\"([^\"]*)\"");
    // No match gives the same "" as an empty attribute; std::stof throws on either, which fails
    // the test.
    return std::regex_search(xml, found, tag) ? found[1].str() : "";
}

// Splits on whitespace alone: quotes are not interpreted as a shell would, and a blank line gives
// no words.
std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> split;
    for (std::string word; in >> word;) split.push_back(word);
    return split;
}

CommandLine hack_line(const std::string& command, const std::string& option) {
    std::vector<std::string> arguments = words(command);
    for (const std::string& word : words(option)) arguments.push_back(word);
    return parse_command_line(arguments);
}

TEST(HackSettings, TheSpeedSliderGivesDelaysTheProgramTakesAsAHack) {
    const std::string xml = file_text(SPINDLES_HACK_SETTINGS);
    ASSERT_FALSE(xml.empty()) << SPINDLES_HACK_SETTINGS;
    EXPECT_EQ(attribute_of(xml, "screensaver", "name"), "spindles");
    const std::string command = attribute_of(xml, "command", "arg");
    const std::string slider = attribute_of(xml, "number", "arg");
    // Fatal, because the replace below would throw on a position of npos.
    ASSERT_NE(slider.find('%'), std::string::npos) << slider;
    EXPECT_EQ(std::stof(attribute_of(xml, "number", "default")), INITIAL_DELAY)
        << "the default is the program's own speed";
    for (const char* end : {"low", "high", "default"}) {
        const std::string value = attribute_of(xml, "number", end);
        // A fresh copy for each value, since the replacement uses up the '%'.
        std::string option = slider;
        option.replace(option.find('%'), 1, value);
        const CommandLine line = hack_line(command, option);
        EXPECT_EQ(line.action, CommandLine::Action::run) << end << ": " << line.error;
        ASSERT_NE(line.back_end, nullptr) << end;
        EXPECT_EQ(line.back_end->keys, KeysFrom::none) << "run as a hack";
        // Exact equality holds only if the program reads the text to the same float as std::stof.
        EXPECT_EQ(line.start_delay, std::stof(value)) << end;
    }
}

TEST(HackSettings, TheScreensaversEntryRunsItAsAHack) {
    const std::string entry = file_text(SPINDLES_SCREENSAVER_ENTRY);
    std::smatch exec;
    // The leading newline keeps TryExec= from matching. The capture starts after the program's
    // name, which parse_command_line is not given.
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex("\\nExec=spindles ([^\\n]*)"))) << entry;
    const CommandLine line = parse_command_line(words(exec[1].str()));
    EXPECT_EQ(line.action, CommandLine::Action::run) << line.error;
    ASSERT_NE(line.back_end, nullptr);
    EXPECT_EQ(line.back_end->keys, KeysFrom::none);
}

}  // namespace
