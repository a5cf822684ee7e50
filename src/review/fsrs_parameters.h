#pragma once
// FSRS's parameters fitted to the user's own history, kept beside it in one small text file
// ($XDG_STATE_HOME/versekit/fsrs-parameters.tsv) that versekit-pack fit writes and both
// programs read:
//
//   # FSRS-6 parameters, fitted to the grade history by versekit-pack fit
//   fitted<TAB>2026-01-05T10:00:00Z
//   reviews<TAB>12345
//   w<TAB>0.212<TAB>1.2931<TAB>...          (the 21 parameters w0 to w20)
//
// Blank lines and lines that begin with # say nothing; each key is given once at most, w is
// needed. Pure but for readParameterFile.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "review/fsrs.h"

namespace vk::review::fsrs {

struct FittedParameters {
    Parameters w = kDefaultParameters;
    std::optional<std::time_t> fitted;     // when
    std::optional<std::uint64_t> reviews;  // how many reviews the fit learned from

    bool operator==(const FittedParameters&) const = default;
};

// A parameter file read: its parameters, or where it is damaged and how.
struct ParameterText {
    std::optional<FittedParameters> parameters;
    std::size_t line = 0;  // from 1; 0 for the file as a whole
    std::string problem;
};
// Each parameter a number within FSRS's range for it (kParameterRanges): a file someone
// edited into values FSRS would clip is damaged, not quietly changed.
ParameterText parseParameterFile(std::string_view text);

// The text of a parameter file; parseParameterFile gives the same parameters back, to the
// last bit.
std::string parameterFileText(const FittedParameters& parameters);

// The parameters kept at `path`: the defaults where there is no file yet, and where it cannot
// be read or is damaged (then with the reason, to be told, "PATH:LINE: what is wrong"). Only a
// regular file not reached through a link is read, without waiting (as the history is).
struct KeptParameters {
    FittedParameters parameters;
    bool found = false;   // the file was there and sound
    std::string problem;  // empty unless it was damaged or could not be read
};
KeptParameters readParameterFile(const std::string& path);

// A file this long is no parameter file.
inline constexpr std::size_t kLongestParameterFile = 64 * 1024;

}  // namespace vk::review::fsrs
