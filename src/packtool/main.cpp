// versekit-pack: make, mend and reshape Verse Keeper packs from the command line.
#include <cstdio>
#include <exception>

#include "packtool/commands/commands.h"
#include "platform/utf8proc_library.h"

int main(int argc, char** argv) {
    vk::unicode::setUtf8procLoader(vk::utf8procLibrary);
    try {
        return vk::packtool::runCommandLine(argc, argv);
    } catch (const std::exception& e) {
        // utf8proc missing, when a Unicode text is first met.
        std::fprintf(stderr, "%s: %s\n", vk::packtool::kProgram, e.what());
        return 1;
    }
}
