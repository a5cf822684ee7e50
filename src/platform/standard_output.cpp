/*
 * Asks the system whether descriptor 1 is a terminal; an error counts as no.
 */
#include "platform/standard_output.h"

#include <unistd.h>

namespace vk {

bool standardOutputIsTerminal() {
    return ::isatty(STDOUT_FILENO) == 1;
}

}  // namespace vk
