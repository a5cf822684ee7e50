#pragma once
// The commands of versekit-pack. Each set-up function adds one command to the app, with
// its options and what runs it when it is chosen; main only wires them, in the order
// --help lists them. A new command is one more function.
#include "packtool/commands/support.h"

namespace CLI {
class App;
}

namespace vk::packtool {

// What the command that ran leaves for main.
struct Context {
    int status = kUsage;
};

void setUpImport(CLI::App& app, Context& context);
void setUpExport(CLI::App& app, Context& context);
void setUpCheck(CLI::App& app, Context& context);
void setUpRepair(CLI::App& app, Context& context);
void setUpList(CLI::App& app, Context& context);
void setUpSplit(CLI::App& app, Context& context);
void setUpMerge(CLI::App& app, Context& context);
void setUpDelete(CLI::App& app, Context& context);
void setUpConvert(CLI::App& app, Context& context);
void setUpBibles(CLI::App& app, Context& context);
void setUpVerses(CLI::App& app, Context& context);
void setUpDue(CLI::App& app, Context& context);
void setUpStats(CLI::App& app, Context& context);
void setUpFit(CLI::App& app, Context& context);
// Last: it looks the others up by name.
void setUpHelp(CLI::App& app, Context& context);

// The whole command line: the command it names set up and run, its exit status returned.
// Every outcome but utf8proc missing (an exception) is a status and a message.
int runCommandLine(int argc, char** argv);

}  // namespace vk::packtool
