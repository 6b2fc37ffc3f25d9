#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/picture.h"

namespace terminal {

// One cell of ncurses' window as the terminal screen drew it.
struct WindowCell {
    // The colour of a cell cleared with the window and not drawn since: its
    // blank is the window's background, not a blank drawn in some colour.
    static constexpr std::uint8_t CLEARED = 0xFF;

    std::uint8_t dots = 0;
    // The colour of its dots; for a blank, the colour it was drawn in.
    std::uint8_t colour = CLEARED;

    friend bool operator==(const WindowCell&, const WindowCell&) = default;
};

// All that decides what ncurses' window holds and what drawing a page into
// it does: its cells, row-major, and the colour the next blank is drawn in.
struct WindowCells {
    std::vector<WindowCell> cells;
    std::uint8_t ink = 0;

    friend bool operator==(const WindowCells&, const WindowCells&) = default;
};

// What ncurses wrote for each change of the picture, kept so that a change
// that comes again (playback cycles through six pages) is written as it was
// rather than drawn into the window and worked out by ncurses anew.
//
// The bytes of a change follow from the window before it and the page it
// shows, once every update starts from the same terminal state: the cursor
// put back where every update leaves it, plain attributes (ncurses ends each
// update with them), and ncurses' line hashes those of the lines on screen
// (true after any update that follows a full one with every line touched).
// So a change is found by the window it starts from and its page; it leaves
// the window the change drawn then left, and the next change is found from
// there. Windows are told apart by every cell, pages by every pixel.
//
// From a start that does not follow from the window alone (the first frame,
// a full repaint, a failed write) nothing is found or remembered until
// `start_from` says the terminal is in such a state again.
class RememberedChanges {
  public:
    // At most `most_changes` kept: the least used goes first. None at all
    // when 0.
    explicit RememberedChanges(std::size_t most_changes);
    RememberedChanges(const RememberedChanges&) = delete;
    RememberedChanges& operator=(const RememberedChanges&) = delete;

    // The terminal shows `window`, every update from here on following from
    // the window alone.
    void start_from(const WindowCells& window);
    // The terminal's state no longer follows from the window.
    void lose_track();
    // Every change goes, and the track with them (another size).
    void forget();

    struct Change;

    // The change from the window now to `page`; null when there is none (or
    // no track). It stays where it is until the next `drawn` or `forget`.
    const Change* find(const Page& page) const;
    // The change found from the window now is written: from now on the
    // window is the one it left. False, and nothing moves, when the window
    // is no longer the one the change starts from.
    bool replay(const Change& change);
    // ncurses drew the change from the window now to `page`: it wrote
    // `bytes` (perhaps none) and left `window`.
    void drawn(const Page& page, std::string_view bytes, const WindowCells& window);

    // Changes kept at the moment.
    std::size_t changes() const { return changes_.size(); }
    // Distinct windows kept at the moment, the one now included.
    std::size_t windows() const { return windows_.size(); }

  private:
    struct Window {
        WindowCells cells;
        std::size_t hash = 0;
    };
    using WindowRef = std::shared_ptr<const Window>;

  public:
    // Small, so that looking through them costs little; its page is kept
    // apart.
    struct Change {
        const Page& page() const { return *page_; }
        std::string bytes;

      private:
        friend class RememberedChanges;
        std::unique_ptr<Page> page_ = std::make_unique<Page>();
        WindowRef before;
        WindowRef after;
        std::uint64_t last_used = 0;
    };

  private:
    // The kept window with those cells, made when there is none.
    WindowRef window_of(const WindowCells& cells);
    // Lets go of the windows that no change and no track holds.
    void drop_unused_windows();

    std::size_t most_changes_;
    std::vector<Change> changes_;
    std::vector<WindowRef> windows_;
    // The window the terminal shows now; null without a track.
    WindowRef now_;
    std::uint64_t uses_ = 0;
};

}  // namespace terminal
