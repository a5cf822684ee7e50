// The printer's library is opened at the first check; without it the check fails like a
// missing printer, and drilling and editing go on.
#include "platform/cups_printer.h"

#include <gtest/gtest.h>

#include "platform/file_error.h"

namespace vk {
namespace {

TEST(CupsPrinterTest, WithoutTheLibraryEveryCheckIsAnUnavailableDevice) {
    CupsPrinter printer("libcups-not-installed.so.2");
    for (int check = 0; check < 2; ++check) {
        try {
            printer.sendLine("check");
            FAIL() << "the check passed without a printer library";
        } catch (const FileError& e) {
            EXPECT_EQ(e.kind(), errorKind::kDeviceUnavailable);
        }
    }
    printer.discardJob();
    EXPECT_NO_THROW(printer.finishJob());
}

}  // namespace
}  // namespace vk
