/*
 * Turns the name of a Bible book, written in one of several languages, into its number from 1 to
 * 66, and splits a reference such as "John 3:16" into the book and its numbers. Input is folded
 * according to the pack's kind, lookupForm joins its words into a key, and lookUp searches for
 * that key in a sorted table expanded from kNames on the first lookup. Both sides must end in the
 * same form: a name in kNames that is not written folded can never be matched. Whatever is not
 * recognised comes back as an empty optional.
 */
#include "records/bible_books.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "text/unicode_text.h"
#include "text/words.h"

namespace vk {

namespace {

// Position k holds book k + 1: "Gen" is book 1 and "Matt" book 40. The order has to agree with the
// book numbers in kNames, since a number found there is used as an index here.
constexpr std::array<std::string_view, kBibleBookCount> kIds = {
    "Gen",   "Exod", "Lev",  "Num",  "Deut", "Josh", "Judg",  "Ruth",   "1Sam",   "2Sam",  "1Kgs",
    "2Kgs",  "1Chr", "2Chr", "Ezra", "Neh",  "Esth", "Job",   "Ps",     "Prov",   "Eccl",  "Song",
    "Isa",   "Jer",  "Lam",  "Ezek", "Dan",  "Hos",  "Joel",  "Amos",   "Obad",   "Jonah", "Mic",
    "Nah",   "Hab",  "Zeph", "Hag",  "Zech", "Mal",  "Matt",  "Mark",   "Luke",   "John",  "Acts",
    "Rom",   "1Cor", "2Cor", "Gal",  "Eph",  "Phil", "Col",   "1Thess", "2Thess", "1Tim",  "2Tim",
    "Titus", "Phlm", "Heb",  "Jas",  "1Pet", "2Pet", "1John", "2John",  "3John",  "Jude",  "Rev",
};

// The names of a book, or of a series of numbered books that share them ("1 Samuel",
// "2 Samuel": the names follow the number). Each name is written as it is looked up: folded
// as the words of a verse are (lower case, no accents; "й" is "и"), without spaces or full
// stops. A name that stands for two books in two languages ("Jo": Job, John, Joshua) is left
// out.
struct Names {
    // The first book of a series; number n of the series is book + n - 1. The four books under {9,
    // 4} are therefore 9 to 12, which are elsewhere two of Samuel and two of Kings.
    int book;
    int series;  // how many numbered books share the names; 1 for a book of its own
    // English first; then the other languages in Latin letters (Spanish, Portuguese, French,
    // German), Russian, Korean and Chinese (simplified and traditional).
    std::array<std::string_view, 5> languages;
};

// clang-format off
constexpr Names kNames[] = {
    {1, 1, {"genesis gen ge gn", "genese", "бытие быт", "창세기 창", "创世记 創世記 创 創"}},
    {1, 5, {"", "mose mo mos", "", "", ""}},
    {2, 1, {"exodus exod exo ex", "exodo exode", "исход исх", "출애굽기 출",
            "出埃及记 出埃及記 出"}},
    {3, 1, {"leviticus lev le lv", "levitico levitique", "левит лев", "레위기 레",
            "利未记 利未記 利"}},
    {4, 1, {"numbers num nu nm nb", "numeros nombres", "числа чис", "민수기 민",
            "民数记 民數記 民"}},
    {5, 1, {"deuteronomy deut deu dt", "deuteronomio deuteronome", "второзаконие втор",
            "신명기 신", "申命记 申命記 申"}},
    {6, 1, {"joshua josh jos jsh", "josue josua js", "иисуснавин навин нав", "여호수아 수",
            "约书亚记 約書亞記 书 書"}},
    {7, 1, {"judges judg jdg jdgs jg", "jueces jue juges juizes jz richter ri", "судьи судеи суд",
            "사사기 삿", "士师记 士師記 士"}},
    {8, 1, {"ruth rth ru", "rut rt rute", "руфь руф", "룻기 룻", "路得记 路得記 得"}},
    {9, 2, {"samuel sam sa sm", "s", "", "", ""}},
    {9, 1, {"", "", "", "사무엘상 삼상", "撒母耳记上 撒母耳記上 撒上"}},
    {10, 1, {"", "", "", "사무엘하 삼하", "撒母耳记下 撒母耳記下 撒下"}},
    {9, 4, {"", "", "царств цар", "", ""}},
    {11, 2, {"kings kgs kg ki kin", "reyes rey re r reis rs rois konige kon", "", "", ""}},
    {11, 1, {"", "", "", "열왕기상 왕상", "列王纪上 列王紀上 王上"}},
    {12, 1, {"", "", "", "열왕기하 왕하", "列王纪下 列王紀下 王下"}},
    {13, 2, {"chronicles chron chr ch", "cronicas cro cr chroniques chronik", "паралипоменон пар", "",
             ""}},
    {13, 1, {"", "", "", "역대상 대상", "历代志上 歷代志上 代上"}},
    {14, 1, {"", "", "", "역대하 대하", "历代志下 歷代志下 代下"}},
    {15, 1, {"ezra ezr", "esdras esd esra esr ed", "ездра езд", "에스라 스",
             "以斯拉记 以斯拉記 拉"}},
    {16, 1, {"nehemiah neh ne", "nehemias nehemie nehemia neemias", "неемия неем", "느헤미야 느",
             "尼希米记 尼希米記 尼"}},
    {17, 1, {"esther esth est", "ester", "есфирь есф", "에스더 에", "以斯帖记 以斯帖記 斯"}},
    {18, 1, {"job jb", "hiob hi ijob", "иов", "욥기 욥", "约伯记 約伯記 伯"}},
    {19, 1, {"psalms psalm ps psa pss psm pslm", "salmos salmo sal sl psaumes psaume psalmen",
             "псалтирь псалмы псалом пс", "시편 시", "诗篇 詩篇 诗 詩"}},
    {20, 1, {"proverbs prov pro prv pr", "proverbios proverbes pv spruche spr", "притчи прит",
             "잠언 잠", "箴言 箴"}},
    {21, 1, {"ecclesiastes eccl eccles ecc ec qoh",
             "eclesiastes ecl ecclesiaste qo prediger pred kohelet koh", "екклесиаст еккл",
             "전도서 전", "传道书 傳道書 传 傳"}},
    {22, 1, {"songofsolomon songofsongs song sos ss canticles cant",
             "cantares cantardeloscantares cnt canticos canticodoscanticos ct "
             "cantiquedescantiques cantique hoheslied hld hl",
             "песньпеснеи песнь песн", "아가 아", "雅歌 歌"}},
    {23, 1, {"isaiah isa is", "isaias esaie isaie jesaja jes", "исаия ис", "이사야 사",
             "以赛亚书 以賽亞書 赛 賽"}},
    {24, 1, {"jeremiah jer jr", "jeremias jeremie jeremia", "иеремия иер", "예레미야 렘",
             "耶利米书 耶利米書 耶"}},
    {25, 1, {"lamentations lam lm", "lamentaciones lamentacoes klagelieder klgl",
             "плачиеремии плач", "예레미야애가 애가 애", "耶利米哀歌 哀"}},
    {26, 1, {"ezekiel ezek eze ezk ez", "ezequiel ezechiel hesekiel hes", "иезекииль иез",
             "에스겔 겔", "以西结书 以西結書 结 結"}},
    {27, 1, {"daniel dan da dn", "", "даниил дан", "다니엘 단", "但以理书 但以理書 但"}},
    {28, 1, {"hosea hos ho", "oseas os oseias osee", "осия", "호세아 호", "何西阿书 何西阿書 何"}},
    {29, 1, {"joel jl", "", "иоиль иоил", "요엘 욜", "约珥书 約珥書 珥"}},
    {30, 1, {"amos am", "", "амос ам", "아모스 암", "阿摩司书 阿摩司書 摩"}},
    {31, 1, {"obadiah obad oba ob", "abdias abd ab obadja obadias", "авдии авд", "오바댜 옵",
             "俄巴底亚书 俄巴底亞書 俄"}},
    {32, 1, {"jonah jon jnh", "jonas jona", "иона ион", "요나 욘", "约拿书 約拿書 拿"}},
    {33, 1, {"micah mic mi", "miqueas miq miqueias mq michee micha", "михеи мих", "미가 미",
             "弥迦书 彌迦書 弥 彌"}},
    {34, 1, {"nahum nah na", "naum", "наум", "나훔 나", "那鸿书 那鴻書 鸿 鴻"}},
    {35, 1, {"habakkuk hab", "habacuc habacuque hc habakuk", "аввакум авв", "하박국 합",
             "哈巴谷书 哈巴谷書 哈"}},
    {36, 1, {"zephaniah zeph zep zp", "sofonias sof sf sophonie zefanja zef", "софония соф",
             "스바냐 습", "西番雅书 西番雅書 番"}},
    {37, 1, {"haggai hag hg", "hageo agg ageu ag aggee", "аггеи агг", "학개 학",
             "哈该书 哈該書 该 該"}},
    {38, 1, {"zechariah zech zec zc", "zacarias zac zacharie za sacharja sach", "захария зах",
             "스가랴 슥", "撒迦利亚书 撒迦利亞書 亚 亞"}},
    {39, 1, {"malachi mal ml", "malaquias malachie maleachi", "малахия", "말라기 말",
             "玛拉基书 瑪拉基書 玛 瑪"}},
    {40, 1, {"matthew matt mat mt", "mateo mateus matthieu matthaus", "отматфея матфея матфеи мф",
             "마태복음 마태 마", "马太福音 馬太福音 太"}},
    {41, 1, {"mark mrk mar mk mr", "marcos mc marc markus", "отмарка марка марк мк",
             "마가복음 마가 막", "马可福音 馬可福音 可"}},
    {42, 1, {"luke luk lk", "lucas lc luc lukas", "отлуки луки лука лк", "누가복음 누가 눅",
             "路加福音 路"}},
    {43, 1, {"john jhn joh jn", "juan jua joao jean johannes", "отиоанна иоанна иоанн ин",
             "요한복음 요한 요", "约翰福音 約翰福音 约 約"}},
    {44, 1, {"acts act ac actsoftheapostles",
             "hechos hech hch hechosdelosapostoles atos at actes apostelgeschichte apg",
             "деяния деян деянияапостолов деяниясвятыхапостолов", "사도행전 행",
             "使徒行传 使徒行傳 徒"}},
    {45, 1, {"romans rom ro rm", "romanos romains romer", "римлянам рим", "로마서 롬",
             "罗马书 羅馬書 罗 羅"}},
    {46, 2, {"corinthians cor co", "corintios corinthiens korinther kor", "коринфянам кор", "",
             ""}},
    {46, 1, {"", "", "", "고린도전서 고전", "哥林多前书 哥林多前書 林前"}},
    {47, 1, {"", "", "", "고린도후서 고후", "哥林多后书 哥林多後書 林后 林後"}},
    {48, 1, {"galatians gal ga", "galatas galates galater", "галатам гал", "갈라디아서 갈",
             "加拉太书 加拉太書 加"}},
    {49, 1, {"ephesians ephes eph", "efesios efe ef ephesiens ep epheser", "ефесянам еф",
             "에베소서 엡", "以弗所书 以弗所書 弗"}},
    {50, 1, {"philippians phil php pp", "filipenses fil flp fp philippiens philipper",
             "филиппиицам флп", "빌립보서 빌", "腓立比书 腓立比書 腓"}},
    {51, 1, {"colossians col", "colosenses colossenses cl colossiens kolosser kol",
             "колоссянам кол", "골로새서 골", "歌罗西书 歌羅西書 西"}},
    {52, 2, {"thessalonians thess thes th",
             "tesalonicenses tessalonicenses tes ts thessaloniciens thessalonicher",
             "фессалоникиицам фес", "", ""}},
    {52, 1, {"", "", "", "데살로니가전서 살전", "帖撒罗尼迦前书 帖撒羅尼迦前書 帖前"}},
    {53, 1, {"", "", "", "데살로니가후서 살후", "帖撒罗尼迦后书 帖撒羅尼迦後書 帖后 帖後"}},
    {54, 2, {"timothy tim ti tm", "timoteo timothee timotheus", "тимофею тим", "", ""}},
    {54, 1, {"", "", "", "디모데전서 딤전", "提摩太前书 提摩太前書 提前"}},
    {55, 1, {"", "", "", "디모데후서 딤후", "提摩太后书 提摩太後書 提后 提後"}},
    {56, 1, {"titus tit", "tito tt tite", "титу", "디도서 딛", "提多书 提多書 多"}},
    {57, 1, {"philemon philem phlm phm", "filemon filemom flm fm", "филимону", "빌레몬서 몬",
             "腓利门书 腓利門書 门 門"}},
    {58, 1, {"hebrews heb he", "hebreos hebreus hb hebreux hebraer hebr", "евреям евр",
             "히브리서 히", "希伯来书 希伯來書 来 來"}},
    {59, 1, {"james jas jam jm", "santiago sant san stg tiago tg jacques jc jakobus jak", "иакова иак",
             "야고보서 약", "雅各书 雅各書 雅"}},
    {60, 2, {"peter pet pe pt p", "pedro ped pierre petrus petr", "петра пет", "", ""}},
    {60, 1, {"", "", "", "베드로전서 벧전", "彼得前书 彼得前書 彼前"}},
    {61, 1, {"", "", "", "베드로후서 벧후", "彼得后书 彼得後書 彼后 彼後"}},
    {62, 3, {"john jhn joh jn jo", "juan jua joao jean johannes", "иоанна ин", "", ""}},
    {62, 1, {"", "", "", "요한일서 요일", "约翰一书 約翰一書 约壹 約壹"}},
    {63, 1, {"", "", "", "요한이서 요이", "约翰二书 約翰二書 约贰 約貳"}},
    {64, 1, {"", "", "", "요한삼서 요삼", "约翰三书 約翰三書 约叁 約參"}},
    {65, 1, {"jude jud jd", "judas", "иуды иуда иуд", "유다서 유", "犹大书 猶大書 犹 猶"}},
    {66, 1, {"revelation revelations rev re rv apocalypse",
             "apocalipsis apocalipse apoc ap offenbarung offb", "откровение откр апокалипсис",
             "요한계시록 계시록 계", "启示录 啟示錄 啓示錄 启 啟"}},
};
// clang-format on

std::vector<BibleBookName> namesAsWritten() {
    // Expands each row into single names in the order of the table. The row {9, 2} with "samuel"
    // gives "1samuel" for book 9 and "2samuel" for book 10. Names that occur more than once stay
    // in; keys() drops them.
    std::vector<BibleBookName> out;
    auto add = [&](std::string_view names, const Names& entry, bool english) {
        for (std::size_t at = 0; at < names.size();) {
            // Without a further space, find gives npos and min cuts it to the end of the text; at
            // then moves past the end and the loop stops. An empty language never enters the loop.
            const std::size_t end = std::min(names.find(' ', at), names.size());
            const std::string_view name = names.substr(at, end - at);
            at = end + 1;
            if (name.empty()) continue;
            for (int k = 0; k < entry.series; ++k) {
                std::string key(name);
                // Only a series gets a digit, joined to the name without a space because
                // lookupForm joins its words the same way. A book of its own keeps the bare name,
                // so "john" is book 43 while "1john" is book 62.
                if (entry.series > 1) key.insert(0, std::to_string(k + 1));
                out.push_back({std::move(key), {entry.book + k, english}});
            }
        }
    };
    // The first language of a row is the English one, so a name moved to another position would
    // lose its English mark and its precedence in keys().
    for (const Names& entry : kNames)
        for (std::size_t k = 0; k < entry.languages.size(); ++k)
            add(entry.languages[k], entry, k == 0);
    return out;
}

using Key = BibleBookName;

// Every name with its book, sorted for a binary search; made once, the first time a name is
// looked up.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = [] {
        std::vector<Key> out = namesAsWritten();
        // A name of several languages is English where English has it.
        std::stable_sort(out.begin(), out.end(), [](const Key& a, const Key& b) {
            // The flag is compared the other way round so that English comes first among equal
            // names. Between two names with the same flag the stable sort keeps the order of
            // kNames, and the earlier row wins.
            return a.name != b.name ? a.name < b.name : a.named.english > b.named.english;
        });
        // unique keeps the first of equal neighbours, so the sort above decides which book a
        // shared name stands for. Afterwards each name occurs once, and lookUp need not look
        // beyond the first match.
        out.erase(std::unique(out.begin(), out.end(),
                              [](const Key& a, const Key& b) { return a.name == b.name; }),
                  out.end());
        return out;
    }();
    return table;
}

// The number a word before a book's name stands for: "I", "II", "First" and the like.
std::string_view numberWord(std::string_view word) {
    // Matched against folded words, so the entries are in lower case: "II" arrives as "ii". A word
    // that is not listed, a plain "1" included, is returned as it came. The result points either
    // at a literal or into the argument, so it must not outlive the folded text.
    constexpr std::pair<std::string_view, std::string_view> kWords[] = {
        {"i", "1"},       {"ii", "2"},       {"iii", "3"},      {"iv", "4"},      {"first", "1"},
        {"second", "2"},  {"third", "3"},    {"1st", "1"},      {"2nd", "2"},     {"3rd", "3"},
        {"primera", "1"}, {"segunda", "2"},  {"tercera", "3"},  {"primero", "1"}, {"segundo", "2"},
        {"tercero", "3"}, {"primeira", "1"}, {"terceira", "3"},
    };
    for (const auto& [name, number] : kWords)
        if (word == name) return number;
    return word;
}

// A folded name as the table writes it: its words joined, a number word first made a digit.
std::string lookupForm(std::string_view folded) {
    // Cuts at spaces and full stops and skips the empty pieces between them: "i. kings" gives "i"
    // and "kings", then "1kings", and "song of solomon" gives "songofsolomon". A text of nothing
    // but separators gives an empty key, which the callers test for.
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < folded.size();) {
        const std::size_t end = std::min(folded.find_first_of(" .", at), folded.size());
        if (end > at) words.push_back(folded.substr(at, end - at));
        at = end + 1;
    }
    std::string out;
    // Only the first of several words can be a number. A lone word is kept as it is, so "i" by
    // itself does not become "1", and a name already joined to its digit, such as "1samuel",
    // passes unchanged.
    for (std::size_t k = 0; k < words.size(); ++k)
        out += k == 0 && words.size() > 1 ? numberWord(words[k]) : words[k];
    return out;
}

std::optional<NamedBook> lookUp(const std::string& key) {
    const std::vector<Key>& table = keys();
    // The comparison has to order names as the sort in keys() does, or the search misses entries
    // that are there.
    const auto found =
        std::lower_bound(table.begin(), table.end(), key,
                         [](const Key& k, const std::string& v) { return k.name < v; });
    // lower_bound gives the first name not less than the key, which may be the end or simply the
    // next name in order: a key of "gene" lands on a longer name and must be refused.
    if (found == table.end() || found->name != key) return std::nullopt;
    return found->named;
}

// A classic text as the table compares it: lower case without accents, as the words of a
// verse fold; the code page's white space a space.
std::string foldedCodePage(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Characters of the code page from 128 up are negative where char is signed; the cast
        // gives them their true code.
        const auto byte = static_cast<unsigned char>(c);
        out += words::isSpace(byte) ? std::string(" ") : words::foldCharacter(byte);
    }
    return out;
}

// The dashes beyond ASCII a range may be written with (the full-width one is "-" once folded).
constexpr std::string_view kDashes[] = {"\u2010", "\u2011", "\u2012", "\u2013", "\u2014", "\u2212"};

// Replaces each dash listed above by "-" and copies the rest byte by byte. In UTF-8 the first byte
// of a dash cannot occur inside another character, so testing at every byte finds no false match.
std::string plainDashes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool dash = false;
        for (const std::string_view d : kDashes)
            if (text.substr(i, d.size()) == d) {
                // One byte is written while the whole sequence is skipped, so the result can be
                // shorter than the input, and positions are valid only in the text returned.
                out += '-';
                i += d.size();
                dash = true;
                break;
            }
        if (!dash) out += text[i++];
    }
    return out;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The characters bookReference passes over from the end. They are all ASCII, so the scan also
// stops at the last byte of a Korean or Chinese name that has no space before its numbers.
bool isNumbersCharacter(char c) {
    return isDigit(c) || c == ' ' || c == '\t' || c == ':' || c == '.' || c == ',' || c == '-';
}

// "3 : 16 - 18" as "3:16-18", when it is a chapter or verse, or a range of them; "" when not.
std::string plainNumbers(std::string_view text) {
    // Two passes: the first drops the spaces and writes full stops and commas as colons, the
    // second checks the shape of what is left. "3.16 - 18" becomes "3:16-18" and passes.
    std::string out;
    bool spaceAfterDigit = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t') {
            // Remembered because the space itself is dropped: without it "3 16" would be joined to
            // "316". A colon or dash after the space clears it again, so "3 : 16" is accepted.
            spaceAfterDigit = !out.empty() && isDigit(out.back());
            continue;
        }
        if (isDigit(c) && spaceAfterDigit) return {};  // "3 16" is no number
        spaceAfterDigit = false;
        out += c == '.' || c == ',' ? ':' : c;
    }
    // digits (":" digits)? ("-" digits (":" digits)?)?
    std::size_t at = 0;
    // Moves at over a run of digits and tells whether there was one. Both lambdas share at, so
    // each check goes on where the last one ended.
    auto digits = [&] {
        const std::size_t from = at;
        while (at < out.size() && isDigit(out[at])) ++at;
        return at > from;
    };
    // One end of a range, a number or two joined by a colon. A colon must be followed by digits,
    // so "3:" fails.
    auto point = [&] {
        if (!digits()) return false;
        if (at < out.size() && out[at] == ':') {
            ++at;
            return digits();
        }
        return true;
    };
    if (!point()) return {};
    if (at < out.size() && out[at] == '-') {
        ++at;
        if (!point()) return {};
    }
    // Anything left over refuses the whole text: "3:16,18" has become "3:16:18" and stops at the
    // second colon. Only the shape is checked, not the size or order of the numbers.
    return at == out.size() ? out : std::string();
}

}  // namespace

std::vector<BibleBookName> bibleBookNames() {
    // A new list on each call, in the order of kNames and with repeated names kept, unlike the
    // sorted table lookUp searches.
    return namesAsWritten();
}

std::string_view bibleBookId(int book) {
    // The range is tested before the subtraction, as a book of 0 would otherwise wrap to a huge
    // index. Any number outside it gives an empty view.
    return book >= 1 && book <= kBibleBookCount ? kIds[static_cast<std::size_t>(book - 1)]
                                                : std::string_view();
}

std::optional<NamedBook> bibleBookNamed(std::string_view name, PackKind kind) {
    // The fold follows the encoding: a classic pack's bytes are code page characters and a Unicode
    // pack's are UTF-8. Both lead to the same keys, so "first samuel" once folded becomes
    // "1samuel" and gives book 9.
    const std::string folded =
        kind == PackKind::Unicode ? unicode::foldForComparison(name) : foldedCodePage(name);
    const std::string key = lookupForm(folded);
    if (key.empty()) return std::nullopt;
    return lookUp(key);
}

std::optional<BookReference> bookReference(std::string_view reference, PackKind kind) {
    // Full-width digits and signs as the plain ones.
    const std::string text = kind == PackKind::Unicode ? plainDashes(unicode::caseFold(reference))
                                                       : foldedCodePage(reference);
    // Scans back from the end, so a number before the name stays with it: in "1 john 4:7-8" the
    // scan stops after the "n", and the leading 1 is never reached. A reference that ends in a
    // letter, such as "3:16a", has no numbers at its end and is refused below.
    std::size_t numbersAt = text.size();
    while (numbersAt > 0 && isNumbersCharacter(text[numbersAt - 1])) --numbersAt;
    // The numbers start at a digit: a full stop before them ends the name ("Gen. 1:1").
    while (numbersAt < text.size() && !isDigit(text[numbersAt])) ++numbersAt;
    // Zero means there is no name before the numbers, as in "3:16"; the end of the text means
    // there are no numbers after the name.
    if (numbersAt == 0 || numbersAt == text.size()) return std::nullopt;
    // Checked before the name, so a text with malformed numbers is turned away without the table
    // being searched or built.
    std::string numbers = plainNumbers(std::string_view(text).substr(numbersAt));
    if (numbers.empty()) return std::nullopt;
    const std::string_view name = std::string_view(text).substr(0, numbersAt);
    // A Unicode text has only been case-folded so far, and its name gets the full fold of the
    // table here. A classic text was fully folded at the start.
    const std::string key = lookupForm(kind == PackKind::Unicode ? unicode::foldForComparison(name)
                                                                 : std::string(name));
    // A name can still be empty here: " 3:16" leaves a single space before its numbers, which
    // holds no word.
    if (key.empty()) return std::nullopt;
    const std::optional<NamedBook> book = lookUp(key);
    if (!book) return std::nullopt;
    return BookReference{book->book, std::move(numbers)};
}

}  // namespace vk
