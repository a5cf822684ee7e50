#pragma once
// The kind of a pack whose name does not say, told by the shape of its bytes as they pass a
// piece at a time, none of them held: as isPackShaped and isUnicodePackShaped of the whole.
#include <cstddef>
#include <string_view>

#include "records/pack_kind.h"

namespace vk::packtool {

class ShapeOfBytes {
  public:
    void add(std::string_view piece);
    // Unicode when the bytes have the shape of a Unicode pack and not that of a classic one,
    // classic otherwise.
    PackKind kind() const;

  private:
    std::size_t length_ = 0;
    bool classic_ = true;  // every separator of the classic layout in its place so far
    bool unicode_ = true;
};

}  // namespace vk::packtool
