// The main of the test programs: the text rules reach utf8proc as the programs' own do, loaded
// when a test first needs it.
#include <gtest/gtest.h>

#include "platform/utf8proc_library.h"

int main(int argc, char** argv) {
    vk::unicode::setUtf8procLoader(vk::utf8procLibrary);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
