#pragma once
// What standard output is connected to.

namespace vk {

// Whether standard output is a terminal, where the bytes of a pack would only garble the
// screen.
bool standardOutputIsTerminal();

// Why standard output cannot take a full-screen program: closed, or not a terminal (a file or
// a pipe would get the screen's escape codes while the keyboard stayed in line mode). Nothing
// when it is a terminal.
const char* screenOutputProblem();

}  // namespace vk
