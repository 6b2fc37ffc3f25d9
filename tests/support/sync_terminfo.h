#pragma once

// A terminfo folder of a test's own with `xterm-sync`: xterm-256color that
// advertises synchronized updates in `Sync`, as ncurses' descriptions of
// such terminals write it (DEC mode 2026). Built with tic; removed at the end.

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

class SyncTerminfo {
  public:
    static constexpr const char* TERM = "xterm-sync";

    SyncTerminfo() {
        char folder_template[] = "/tmp/spindles-terminfo-XXXXXX";
        if (!mkdtemp(folder_template)) throw std::runtime_error("no folder for terminfo");
        folder_ = folder_template;
        std::ofstream(folder_ + "/sync.src") << "xterm-sync|xterm with synchronized updates,\n"
                                             << "\tSync=\\E[?2026%?%p1%{1}%-%tl%eh%;,\n"
                                             << "\tuse=xterm-256color,\n";
        const std::string tic = "tic -x -o " + folder_ + " " + folder_ + "/sync.src";
        if (std::system(tic.c_str()) != 0) throw std::runtime_error("tic failed");
    }
    ~SyncTerminfo() {
        const std::string remove = "rm -rf " + folder_;
        [[maybe_unused]] const int removed = std::system(remove.c_str());
    }
    SyncTerminfo(const SyncTerminfo&) = delete;
    SyncTerminfo& operator=(const SyncTerminfo&) = delete;

    const char* folder() const { return folder_.c_str(); }

  private:
    std::string folder_;
};
