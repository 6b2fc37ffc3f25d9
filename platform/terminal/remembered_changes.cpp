/*
 * Keeps the bytes that turned one window into another, so that drawing the same page over the same
 * window can reuse them. start_from() sets the window now shown; find() then looks up a change
 * from it to a page, and either replay() or drawn() moves the track on to the window that results.
 * Equal windows share one entry in windows_, so comparing pointers compares contents.
 */
#include "platform/terminal/remembered_changes.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace terminal {

namespace {

std::size_t hash_of(const WindowCells& window) {
    static_assert(sizeof(WindowCell) == 2, "cells are hashed as their bytes");
    const std::string_view bytes(reinterpret_cast<const char*>(window.cells.data()),
                                 window.cells.size() * sizeof(WindowCell));
    return std::hash<std::string_view>{}(bytes) ^ window.ink;
}

}  // namespace

RememberedChanges::RememberedChanges(std::size_t most_changes) : most_changes_(most_changes) {
    // Never more: a change found stays where it is.
    changes_.reserve(most_changes_);
}

void RememberedChanges::start_from(const WindowCells& window) {
    // With room for no changes tracking never starts, so drawn() never seeks the least used of an
    // empty list.
    if (most_changes_ == 0) return;
    now_ = window_of(window);
    drop_unused_windows();
}

void RememberedChanges::lose_track() {
    now_.reset();
    drop_unused_windows();
}

void RememberedChanges::forget() {
    // Changes go first: their references would keep their windows in the list.
    changes_.clear();
    lose_track();
}

const RememberedChanges::Change* RememberedChanges::find(const Page& page) const {
    if (!now_) return nullptr;
    for (const Change& change : changes_) {
        if (change.before == now_ && *change.page_ == page) return &change;
    }
    return nullptr;
}

bool RememberedChanges::replay(const Change& change) {
    if (!now_ || change.before != now_) return false;
    // `change` must be an element of changes_, as find() gives it: its index comes from its
    // address.
    Change& used = changes_[static_cast<std::size_t>(&change - changes_.data())];
    used.last_used = ++uses_;
    WindowRef left = std::exchange(now_, used.after);
    // Held by nothing but the track and the list of windows: it goes.
    const bool unused = left.use_count() == 2;
    left.reset();
    if (unused) drop_unused_windows();
    return true;
}

void RememberedChanges::drawn(const Page& page, std::string_view bytes, const WindowCells& window) {
    if (!now_) return;
    WindowRef after = window_of(window);
    auto kept = std::find_if(changes_.begin(), changes_.end(), [&](const Change& change) {
        return change.before == now_ && *change.page_ == page;
    });
    if (kept == changes_.end() && changes_.size() < most_changes_) {
        kept = changes_.emplace(changes_.end());
    } else if (kept == changes_.end()) {
        // Full: the change least recently used is overwritten; of last_used 5, 3 and 9, the 3
        // goes.
        kept = std::min_element(
            changes_.begin(), changes_.end(),
            [](const Change& a, const Change& b) { return a.last_used < b.last_used; });
    }
    kept->before = std::move(now_);
    *kept->page_ = page;
    kept->bytes.assign(bytes);
    kept->after = after;
    kept->last_used = ++uses_;
    now_ = std::move(after);
    drop_unused_windows();
}

RememberedChanges::WindowRef RememberedChanges::window_of(const WindowCells& cells) {
    const std::size_t hash = hash_of(cells);
    for (const WindowRef& window : windows_) {
        // The hash only spares comparisons; the cells decide, so a collision never merges two
        // windows.
        if (window->hash == hash && window->cells == cells) return window;
    }
    return windows_.emplace_back(std::make_shared<const Window>(Window{cells, hash}));
}

void RememberedChanges::drop_unused_windows() {
    // A count of 1 is the list's own reference.
    std::erase_if(windows_, [](const WindowRef& window) { return window.use_count() == 1; });
}

}  // namespace terminal
