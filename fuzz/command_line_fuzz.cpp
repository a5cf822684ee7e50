// versekit's command line: words parted by NUL. Whatever they are, the parse gives options or
// a problem with a message; options are only what the words said (a retention in FSRS's range,
// and with the review only), and a problem names a word or an option.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/command_line.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
        args.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    if (bytes.empty()) args.clear();
    const auto parsed = vk::parseCommandLine(args);
    if (const auto* problem = std::get_if<vk::UsageProblem>(&parsed)) {
        check(!problem->message.empty());
        return 0;
    }
    const vk::CommandLine& line = std::get<vk::CommandLine>(parsed);
    bool reviewAsked = false, helpAsked = false;
    for (const std::string& word : args) {
        reviewAsked = reviewAsked || word == "--review";
        helpAsked = helpAsked || word == "--help" || word == "-h" || word == "--version";
    }
    check(line.action != vk::CommandLine::Action::Run || !helpAsked);
    if (line.action == vk::CommandLine::Action::Run) {
        check(line.review == reviewAsked);
        check(!line.newCards || line.review);
        // A retention from FSRS's range, and one other than the default only with the review
        // under FSRS.
        check(line.retention >= vk::review::fsrs::kMinRetention &&
              line.retention <= vk::review::fsrs::kMaxRetention);
        check(line.retention == vk::review::fsrs::kDefaultRetention ||
              (line.review && line.schedule == vk::review::ScheduleKind::Fsrs));
        check(line.review || line.schedule == vk::review::ScheduleKind::Fsrs);
    }
    return 0;
}
