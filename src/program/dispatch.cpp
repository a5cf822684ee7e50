#include "program/dispatch.h"

#include "platform/file_error.h"

namespace vk {

void dispatch(App& app, const EntryTable& entries, Entry first) {
    Entry entry = first;
    while (entry != Entry::End) {
        try {
            entry = entries[static_cast<int>(entry)](app);
        } catch (const GoTo& jump) {
            entry = jump.next;
        } catch (const ExitRequested&) {
            entry = Entry::ExitProgram;
        } catch (const FileError& failure) {
            // Kinds 55 and 62 arise only on the pack-selection screen, which routes them
            // itself; everything else unlisted ends the program with its report.
            app.fatalKind = failure.kind();
            entry = Entry::FatalError;
        }
    }
}

}  // namespace vk
