/*
 * Plays a key script through the in-memory program, with keys, input end and poll limit all set
 * beforehand, and rebuilds from its event log a RunEnd comparable with predict_run's.
 */
#include "tests/oracle/script_runner.h"

#include <algorithm>

#include "tests/support/program_run.h"

RunEnd run_script(const KeyScript& script) {
    ProgramRun run;
    run.memory.log().set_digesting(false);
    for (const auto& arrival : script.arrivals) run.keys().key_arrives(arrival.poll, arrival.key);
    if (script.input_ends_at) run.keys().end_input_at(*script.input_ends_at);
    run.keys().stop_after_polls(script.poll_limit);

    const memory::RunOutcome outcome = run.run_program();

    RunEnd end;
    end.ending_poll = run.keys().polls();
    const auto& events = run.log().events();
    // A terminated run whose last event isn't Terminate ran out of input; otherwise the last key
    // polled tells Esc from Enter.
    if (!outcome.terminated) {
        end.why = RunEnd::Why::stopped;
    } else if (events.empty() || !memory::is<memory::Terminate>(events.back())) {
        end.why = RunEnd::Why::end_of_input;
    } else {
        const auto polls = run.log().all<memory::Poll>();
        end.why = polls.back().key == esc() ? RunEnd::Why::esc : RunEnd::Why::enter;
    }
    // Playback's copies are those after the drawing's last page step, which
    // selects a page and copies it.
    const auto last_select =
        std::find_if(events.rbegin(), events.rend(), memory::is<memory::SelectScreen>);
    bool page_step_copied = false;
    // base() is the event just after that select, so the first copy met is the page step's and is
    // skipped: copies from 4, 1, 2 record 1, 2.
    for (auto e = last_select.base(); e != events.end(); ++e) {
        const auto* copy = std::get_if<memory::CopyPage>(&*e);
        if (copy == nullptr) continue;
        if (page_step_copied) end.pages_shown.push_back(copy->source);
        page_step_copied = true;
    }
    end.idle_steps = run.log().idle_runs();
    return end;
}
