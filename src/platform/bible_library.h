#pragma once
// The Bible texts installed for the SWORD library, found where it always looks
// (SWORD_PATH, ~/.sword, /usr/share/sword). Only versekit-pack links it.
#include <memory>
#include <string>
#include <vector>

namespace vk {

struct BibleInfo {
    std::string abbreviation;  // "KJV", or empty
    std::string moduleName;    // "engKJV2006eb"
    std::string language;
    std::string description;
};

// One reference of a list: a verse or a range, as the Bible's own versification reads it.
struct Passage {
    std::string text;                 // the reference as given (one piece of the list)
    std::string firstBook, lastBook;  // short names: "John", "1Cor", "Ps"
    int firstChapter = 0, firstVerse = 0, lastChapter = 0, lastVerse = 0;
    std::vector<std::string> verses;  // plain UTF-8 text of each verse, in order
};

struct PassageLookup {
    std::vector<Passage> passages;
    std::string error;       // empty when every reference was found
    std::string errorPiece;  // the reference the error is about
};

class BibleLibrary {
  public:
    BibleLibrary();
    ~BibleLibrary();
    BibleLibrary(const BibleLibrary&) = delete;
    BibleLibrary& operator=(const BibleLibrary&) = delete;

    std::vector<BibleInfo> bibles() const;
    // The passages of a list such as "John 3:16; Rom 6:23, 8:28; 1 Cor 13:4-7" in the
    // module named, each reference its own passage. A later reference may lean on an
    // earlier one ("Jn 3:16; 14:6"); so does `context`, the last passage of earlier lists.
    PassageLookup lookUp(const std::string& moduleName, const std::string& references,
                         const std::string& context = "") const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace vk
