/*
 * Resolves six libm functions by name into one table of pointers, which every later call shares
 * without another lookup.
 */
#include "platform/math_library.h"

#include <stdexcept>
#include <string>

#include "platform/shared_library.h"

namespace vk {

namespace {

constexpr const char* kSoname = "libm.so.6";

MathCalls bound() {
    // Static, so that the library object outlives this call, as the pointers bound from it do.
    static const SharedLibrary library(kSoname);
    if (!library.loaded())
        throw std::runtime_error(std::string("the spaced review needs ") + kSoname + ": " +
                                 library.error());
    MathCalls calls;
    const bool all = library.bind(calls.exp, "exp") && library.bind(calls.log, "log") &&
                     library.bind(calls.pow, "pow") && library.bind(calls.sqrt, "sqrt") &&
                     library.bind(calls.cos, "cos") && library.bind(calls.round, "round");
    if (!all) throw std::runtime_error(std::string(kSoname) + " lacks a function it should have");
    return calls;
}

}  // namespace

const MathCalls& mathLibrary() {
    // If bound() throws, calls stays uninitialised and the next call runs it again.
    static const MathCalls calls = bound();
    return calls;
}

}  // namespace vk
