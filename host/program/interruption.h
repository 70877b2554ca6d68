// Temporary output files that no interruption leaves behind: SIGINT, SIGTERM
// and SIGHUP remove every one that is registered, then end the program as the
// signal would have.
#pragma once

#include <functional>
#include <string>

namespace program {

// The handlers for those signals. SIGPIPE and SIGXFSZ are ignored, so that
// an output that cannot take more bytes fails that document with a line of
// its own instead of ending the program. Call once, before any temporary
// file is made.
void RemoveTemporariesOnSignals();

// Removes every registered temporary and ends the program as signal would,
// from any thread: the way a run stops on its own (a closed pipe).
[[noreturn]] void EndBySignal(int signal);

// While registered, a signal removes the file name in the folder open as
// folderFd. Register, then make the file inside Make, and unregister after
// it has been renamed or removed.
class TemporaryFile {
  public:
    // name: a single path component. Registers nothing when the table of
    // temporaries is full, more than one per worker.
    TemporaryFile(int folderFd, const std::string& name);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Runs make, which creates or links the file; make's result. Once a
    // signal's removal has begun, make never runs (the thread waits for the
    // end), and the removal waits for a make that is under way.
    static bool Make(const std::function<bool()>& make);

  private:
    int slot_ = -1;
};

}  // namespace program
