/*
 * Turns the parsed command line into the screen for the picture and the source of its keys. A back
 * end named by an option is the sole candidate; otherwise the rows marked as tried without an
 * option count, in table order. A failed opening ends in an IllegalFunctionCall with its place
 * line, or in null.
 */
#include "app/screen_choice.h"

#include <unistd.h>

#include <string>
#include <variant>

#include "platform/console/redirected_input.h"
#include "platform/console/typed_keys.h"
#include "platform/core/illegal_function_call.h"
#include "platform/core/no_keys.h"

std::unique_ptr<Screen> open_chosen_screen(const CommandLine& line, const ScreenRequest& request,
                                           std::span<const BackEnd> rows, Clock& clock) {
    if (line.back_end != nullptr) {
        ScreenOpening opening = line.back_end->open(request, clock);
        if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&opening))
            return std::move(*screen);
        throw IllegalFunctionCall(std::get<NoScreen>(opening).place);
    }
    std::string reasons;
    for (const BackEnd& row : rows) {
        if (!row.tried_without_an_option) continue;
        ScreenOpening opening = row.open(request, clock);
        if (auto* screen = std::get_if<std::unique_ptr<Screen>>(&opening))
            return std::move(*screen);
        const NoScreen& none = std::get<NoScreen>(opening);
        // Ends the search: later rows stay untried and the reasons gathered so far are dropped.
        if (none.said_at_once) throw IllegalFunctionCall(none.place);
        // Adds no separator either; when no tried row gives a reason, the result is null instead
        // of an exception.
        if (none.reason_when_none_opens.empty()) continue;
        reasons += (reasons.empty() ? "" : "; ") + none.reason_when_none_opens;
    }
    if (!reasons.empty()) throw IllegalFunctionCall("in select_screen: no display: " + reasons);
    return nullptr;
}

std::unique_ptr<KeySource> open_key_source(const CommandLine& line, std::span<const BackEnd> rows,
                                           bool standard_input_is_terminal) {
    const BackEnd* row = line.back_end;
    for (const BackEnd& tried : rows) {
        // The null test keeps the first match. No screen is opened here, so the keys follow this
        // row even if a later one shows the picture.
        if (row == nullptr && tried.tried_without_an_option) row = &tried;
    }
    switch (row != nullptr ? row->keys : KeysFrom::the_screen_else_standard_input) {
        case KeysFrom::the_screen_else_standard_input:
            // --window-keys takes the window's whatever standard input is.
            if (standard_input_is_terminal || line.window_keys) {
                return std::make_unique<console::TypedKeys>(STDIN_FILENO);
            }
            break;
        case KeysFrom::standard_input_else_none:
            // Input that is not a terminal goes on to RedirectedInput below.
            if (standard_input_is_terminal) return std::make_unique<NoKeys>();
            break;
        case KeysFrom::none:
            return std::make_unique<NoKeys>();
    }
    return std::make_unique<console::RedirectedInput>(STDIN_FILENO);
}
