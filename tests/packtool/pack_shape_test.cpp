/*
 * Checks that ShapeOfBytes, fed a pack in pieces, names the same kind as a look at all the bytes
 * at once. kindOfWhole() gives the expected kind from the two whole-pack checks, and each case is
 * split in several sizes against it.
 */
#include "packtool/pack_shape.h"

#include <gtest/gtest.h>

#include <string>

#include "records/pack_record.h"
#include "records/unicode_record.h"

namespace vk::packtool {
namespace {

// Classic is the answer for bytes of both shapes and of neither; Unicode needs its own shape and
// the lack of the classic one.
PackKind kindOfWhole(std::string_view bytes) {
    return isUnicodePackShaped(bytes) && !isPackShaped(bytes) ? PackKind::Unicode
                                                              : PackKind::Classic;
}

// The shape of the bytes piece by piece is the shape of them whole, wherever the pieces end.
TEST(ShapeOfBytes, TellsTheKindAsTheWholeBytesWould) {
    const std::string classic = buildRecord("A", {"x"}) + buildRecord("B", {"y"});
    const std::string unicode =
        buildUnicodeRecord("A", {"x"}).bytes + buildUnicodeRecord("B", {"y"}).bytes;
    // A record of spaces with the separators of both layouts: the shape of either.
    std::string both(kUnicodeRecordLength, ' ');
    // Asks both layouts whether a space may stand at each offset and puts a separator wherever
    // either refuses it.
    for (std::size_t at = 0; at < both.size(); ++at) {
        const std::string_view space = std::string_view(both).substr(at, 1);
        const auto offset = static_cast<std::int64_t>(at);
        if (!separatorsInPlace(space, offset) || !unicodeSeparatorsInPlace(space, offset))
            both[at] = kLineSeparator;
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"a classic pack", classic},
        {"a Unicode pack", unicode},
        {"a Unicode pack with a partial record", unicode + unicode.substr(0, 900)},
        {"a Unicode pack with a separator gone in its second record",
         unicode.substr(0, kUnicodeRecordLength + 341) + "x" +
             unicode.substr(kUnicodeRecordLength + 342)},
        {"a classic pack with a separator gone at the end",
         classic.substr(0, classic.size() - 71) + "x" + classic.substr(classic.size() - 70)},
        {"a Unicode reference alone", unicode.substr(0, 60)},
        {"a Unicode reference and its separator", unicode.substr(0, 61)},
        {"bytes of both shapes", both},
        {"a text", "Notes\n"},
    };
    for (const auto& c : cases) {
        // Pieces of 7 end on classic record boundaries (441 = 63 * 7) but drift across Unicode
        // ones; 100000 takes any case whole.
        for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{441},
                                        std::size_t{1746}, std::size_t{100000}}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            // It gathers state over the calls, so each size starts afresh and adds its pieces in
            // order.
            ShapeOfBytes shape;
            for (std::size_t at = 0; at < c.bytes.size(); at += piece)
                shape.add(std::string_view(c.bytes).substr(at, piece));
            EXPECT_EQ(shape.kind(), kindOfWhole(c.bytes));
        }
    }
    // The loop trusts kindOfWhole(), so two known answers pin it down.
    EXPECT_EQ(kindOfWhole(unicode), PackKind::Unicode);
    EXPECT_EQ(kindOfWhole(both), PackKind::Classic);
}

}  // namespace
}  // namespace vk::packtool
