// help: the help of the program or of one command.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "packtool/commands/commands.h"

namespace vk::packtool {

void setUpHelp(CLI::App& app, Context& context) {
    auto topic = std::make_shared<std::string>();
    auto* command = app.add_subcommand("help", "show the help of a command");
    command->add_option("command", *topic, "the command");
    command->callback([&app, topic, &context] {
        if (topic->empty()) {
            std::cout << app.help();
            context.status = kDone;
            return;
        }
        // The empty filter makes CLI11 return every subcommand; without an argument it would
        // return only those parsed on this command line. The search runs in the callback, after
        // set-up, so it sees all the commands added.
        for (const CLI::App* other : app.get_subcommands({})) {
            if (other->get_name() == *topic) {
                std::cout << other->help(kProgram);
                context.status = kDone;
                return;
            }
        }
        // context.status is left unchanged here; whoever catches the exception has to settle the
        // outcome.
        throw UnknownCommand{*topic};
    });
}

}  // namespace vk::packtool
