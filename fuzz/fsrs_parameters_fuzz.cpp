// The parameter file of FSRS, any bytes: traps when the reader takes parameters outside FSRS's
// ranges or a count or time the text does not hold, when what it takes does not come back the
// same through the file's text, or when a refusal names no line within the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "review/fsrs_parameters.h"

namespace {

using namespace vk::review::fsrs;

void check(bool ok) {
    if (!ok) __builtin_trap();
}

std::size_t linesOf(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t at = 0; at < text.size(); ++lines) {
        const std::size_t newline = text.find('\n', at);
        at = newline == std::string_view::npos ? text.size() : newline + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParameterText read = parseParameterFile(text);
    if (!read.parameters) {
        check(!read.problem.empty());
        check(read.line <= linesOf(text));
        return 0;
    }
    check(read.problem.empty() && read.line == 0);
    const FittedParameters& p = *read.parameters;
    for (std::size_t i = 0; i < kParameterCount; ++i)
        check(p.w[i] >= kParameterRanges[i].low && p.w[i] <= kParameterRanges[i].high);
    check(clipped(p.w) == p.w);
    const ParameterText again = parseParameterFile(parameterFileText(p));
    check(again.parameters && *again.parameters == p);
    return 0;
}
