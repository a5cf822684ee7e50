/*
 * Asks about descriptor 1 itself, so the answers hold before anything is written.
 */
#include "platform/standard_output.h"

#include <fcntl.h>
#include <unistd.h>

namespace vk {

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

const char* screenOutputProblem() {
    // Asked first: isatty fails on a closed descriptor too.
    if (::fcntl(STDOUT_FILENO, F_GETFD) == -1)
        return "no standard output: the screen needs a terminal";
    if (!standardOutputIsTerminal()) return "standard output is not a terminal";
    return nullptr;
}

}  // namespace vk
