/*
 * Passes the pages a presenter stages and shows on to a recording that writes into a file. A write
 * failure in page_stayed is stored and thrown again by the next stage, show or finish.
 */
#include "platform/recorder/recorder_device.h"

#include "platform/core/frame_pacer.h"
#include "platform/core/program_ended.h"

namespace recorder {

namespace {

constexpr int REFRESHES_PER_SECOND = AnimatedPng::REFRESHES_PER_SECOND;

}  // namespace

RecorderDevice::RecorderDevice(const RecordingChoice& choice, const std::filesystem::path& path)
    : file_(path), recording_(choice, file_) {}

Clock::duration RecorderDevice::refresh_period() {
    return refresh_period_of(REFRESHES_PER_SECOND);
}

Showing RecorderDevice::stage_page(const Page& page) {
    say_a_failure();
    // Thrown before staging, so the page that comes after the full length is not recorded.
    if (recording_.has_its_length()) throw ProgramEnded{0};
    staged_ = page;
    return Showing::on_the_beat;
}

void RecorderDevice::show_staged() {
    say_a_failure();
    recording_.page_shown(staged_);
}

void RecorderDevice::page_stayed(long refreshes) {
    if (failure_) return;
    try {
        recording_.page_stayed(refreshes);
    } catch (const std::exception&) {
        failure_ = std::current_exception();
    }
}

void RecorderDevice::finish() {
    say_a_failure();
    // Must succeed before keep: if it throws, the file never takes its name.
    recording_.finish();
    file_.keep();
}

void RecorderDevice::say_a_failure() {
    if (failure_) std::rethrow_exception(failure_);
}

}  // namespace recorder
