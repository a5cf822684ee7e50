#pragma once
// The grade history file, $XDG_STATE_HOME/versekit/history.tsv, appended one whole line per
// write so that two programs at once never mix their lines.
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/grade_log.h"

struct stat;

namespace vk {

// Where the history lives: $XDG_STATE_HOME/versekit/history.tsv, or
// $HOME/.local/state/versekit/history.tsv when that is unset or not an absolute path.
// Nothing without either. Defined here, as the constructor is: the program's start asks only
// this, and runs no code of the history file's own, whose pages are mapped once a grade is
// written (docs/performance.md).
inline std::optional<std::string> historyPath(const char* xdgStateHome, const char* home) {
    if (xdgStateHome && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + "/versekit/history.tsv";
    if (home && home[0] == '/') return std::string(home) + "/.local/state/versekit/history.tsv";
    return std::nullopt;
}

// FSRS's parameters fitted to the user's history, kept beside it:
// $XDG_STATE_HOME/versekit/fsrs-parameters.tsv, by the same rule.
inline std::optional<std::string> fsrsParametersPath(const char* xdgStateHome, const char* home) {
    if (xdgStateHome && xdgStateHome[0] == '/')
        return std::string(xdgStateHome) + "/versekit/fsrs-parameters.tsv";
    if (home && home[0] == '/')
        return std::string(home) + "/.local/state/versekit/fsrs-parameters.tsv";
    return std::nullopt;
}

class HistoryFile : public GradeLog {
  public:
    // `path` empty: the history cannot be kept, and `failure()` says so at the first grade.
    explicit HistoryFile(std::string path) : path_(std::move(path)) {}
    ~HistoryFile() override;
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    std::time_t record(GradeEvent event) override;
    // Syncs on a thread of its own: the screen that follows a drill never waits for the disk.
    void sessionEnded() override;
    // Syncs what is left and waits for it; then `failure()` is final.
    void finish();

    // Why the history was not kept, once a grade could not be written; empty otherwise.
    const std::string& failure() const { return failure_; }

  private:
    bool open();
    bool openFolder(const std::string& folder);
    // Whether the history's path still leads to the file being written: a sync tool or an
    // editor may have put another file in its place, or someone deleted it.
    bool stillInPlace() const;
    void close();
    void fail(const std::string& what, int error);
    void joinSync();
    bool append(const std::string& line);
    std::string path_;
    std::string folder_, name_;  // of path_
    struct FileId {
        unsigned long long device = 0, inode = 0;
        bool operator==(const FileId&) const = default;
    };
    static FileId idOf(const struct stat& info);
    int dir_ = -1;  // the folder checked, while fd_ is open
    FileId folderId_, fileId_;
    int fd_ = -1;
    bool unsynced_ = false;
    std::string failure_;
    bool tornEnd_ = false;  // the file ends inside a line
    std::thread syncer_;
    std::atomic<bool> syncDone_{true};
    int syncError_ = 0;  // written by the syncer, read after joining it
};

}  // namespace vk
