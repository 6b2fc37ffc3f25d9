#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/key_string.h"
#include "platform/recorder/recording.h"

// A key script: keys typed just before chosen key polls, and the poll that
// finds the input ended (none: it never ends).
struct KeyScript {
    std::string name;
    std::vector<std::pair<long, KeyString>> keys;
    long input_ends_at = -1;
};

inline const KeyString ENTER = KeyString::ordinary(13);
inline const KeyString LEFT = KeyString::extended(0x4B);

// Enough key polls for the whole drawing and more playback than the
// default length holds.
long polls_past_the_length();

// Enter once the first spindle shows (its first half is off the screen),
// then `lefts` Left arrows, then `frames_after` frames before the input
// ends.
KeyScript slowed_by_lefts(int lefts, long frames_after);

// The runs every recording is checked on, each at a size.
struct ScriptCase {
    KeyScript script;
    recorder::PixelScale scale;
};
void PrintTo(const ScriptCase& c, std::ostream* out);
std::vector<ScriptCase> recorded_scripts();
std::string script_name(const testing::TestParamInfo<ScriptCase>& info);

// One page as a run showed it: its picture's digest and the refreshes it
// stayed.
struct ShownPage {
    std::uint64_t digest;
    long refreshes;
    friend bool operator==(const ShownPage&, const ShownPage&) = default;
};

// The pages the in-memory run shows for `script`, each with its stay (the
// last one's counted to the run's end), stopped after `polls` key polls
// when the input has not ended by then.
std::vector<ShownPage> pages_in_memory(const KeyScript& script, long polls);

// What a recording of those pages must hold as its frames: up to `length`
// refreshes, the last stay cut there; a page equal to the one before it
// lengthening that frame.
std::vector<ShownPage> frames_of(const std::vector<ShownPage>& pages, long length);

// The same run through the recorder into `path`, finished as the program
// finishes it. Returns how the process would end, and the message it wrote.
struct RecorderRun {
    int status = -1;
    std::string message;
};
RecorderRun record(const KeyScript& script, const recorder::RecordingChoice& choice,
                   const std::string& path);

// The frames of an animated PNG at `scale` composed by the tests' own
// reader, as digests of the pages they show with their delays; an error
// instead when the file cannot be read, a delay is not in sixtieths, or a
// picture is not a page at that scale.
struct FramesRead {
    std::vector<ShownPage> frames;
    std::uint32_t plays = 0;
    std::string error;
};
FramesRead frames_read(const std::string& path, recorder::PixelScale scale);

// The page a picture (RGBA, the recording's size) shows at `scale`, or
// nothing when it is not one: a block of one pixel not all of one EGA colour.
std::optional<Page> page_shown_by(const std::vector<std::uint8_t>& picture,
                                  recorder::PixelScale scale);
