#pragma once
// The grade history file, $XDG_STATE_HOME/versekit/history.tsv, appended one whole line per
// write so that two programs at once never mix their lines.
#include <optional>
#include <string>

#include "platform/grade_log.h"

namespace vk {

// Where the history lives: $XDG_STATE_HOME/versekit/history.tsv, or
// $HOME/.local/state/versekit/history.tsv when that is unset or not an absolute path.
// Nothing without either.
std::optional<std::string> historyPath(const char* xdgStateHome, const char* home);

class HistoryFile : public GradeLog {
  public:
    // `path` empty: the history cannot be kept, and `failure()` says so at the first grade.
    explicit HistoryFile(std::string path);
    ~HistoryFile() override;
    HistoryFile(const HistoryFile&) = delete;
    HistoryFile& operator=(const HistoryFile&) = delete;

    void record(GradeEvent event) override;
    void sessionEnded() override;

    // Why the history was not kept, once a grade could not be written; empty otherwise.
    const std::string& failure() const { return failure_; }

  private:
    bool open();
    void fail(const std::string& what, int error);
    std::string path_;
    int fd_ = -1;
    bool unsynced_ = false;
    std::string failure_;
};

}  // namespace vk
