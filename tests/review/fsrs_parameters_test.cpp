// The file of FSRS's parameters fitted to the user: its text and back to the last bit, each
// kind of damage named by its line, and the file kept read as the history is.
#include "review/fsrs_parameters.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "formats/grade_history.h"

namespace vk::review::fsrs {
namespace {

namespace fs = std::filesystem;

// Parameters as a fit leaves them: every digit a double holds.
FittedParameters fitted() {
    FittedParameters p;
    // Each value lies between about 3 and 29 percent of the way up its range: i = 0 gives 0.1 / 3
    // = 0.033, i = 20 gives 0.862 / 3 = 0.287. The divisions by 21 and 3 leave long fractions,
    // which a text of too few digits would not bring back.
    for (std::size_t i = 0; i < kParameterCount; ++i) {
        const Range r = kParameterRanges[i];
        p.w[i] = r.low + (r.high - r.low) * (0.1 + 0.8 * static_cast<double>(i) / 21.0) / 3.0;
    }
    p.w[0] = kParameterRanges[0].low;  // the ends of a range are in it
    p.w[20] = kParameterRanges[20].high;
    p.fitted = *parseUtcTimestamp("2026-01-05T10:00:00Z");
    p.reviews = 12345;
    return p;
}

TEST(FsrsParameterFile, ItsTextReadsBackToTheLastBit) {
    const FittedParameters p = fitted();
    const std::string text = parameterFileText(p);
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "# FSRS-6 parameters, fitted to the grade history by versekit-pack fit");
    // The order of the lines is fixed here too: fitted, reviews, then w, whose first number is the
    // low end of w0's range.
    EXPECT_NE(text.find("\nfitted\t2026-01-05T10:00:00Z\nreviews\t12345\nw\t0.001\t"),
              std::string::npos)
        << text;
    const ParameterText read = parseParameterFile(text);
    ASSERT_TRUE(read.parameters) << read.problem;
    // Compared as doubles without a tolerance, so a single rounded digit in the text fails here.
    EXPECT_EQ(*read.parameters, p);
    // The defaults alone, without a time or a count; written by hand with CR LF and comments.
    const ParameterText defaults = parseParameterFile(parameterFileText({}));
    ASSERT_TRUE(defaults.parameters);
    EXPECT_EQ(defaults.parameters->w, kDefaultParameters);
    // Both are optional: a text without these lines leaves them unset rather than zero.
    EXPECT_FALSE(defaults.parameters->fitted || defaults.parameters->reviews);
    std::string edited = "# mine\r\n\r\n" + parameterFileText(p);
    for (std::size_t at;
         (at = edited.find("\n", edited.find("\r\n\r\n") + 4)) != std::string::npos &&
         edited[at - 1] != '\r';)
        edited.replace(at, 1, "\r\n");
    const ParameterText crlf = parseParameterFile(edited);
    ASSERT_TRUE(crlf.parameters) << crlf.problem;
    EXPECT_EQ(*crlf.parameters, p);
}

TEST(FsrsParameterFile, DamageIsNamedByItsLine) {
    // Twenty numbers, w0 to w19, one short of a whole line. Each case adds its own ending, so that
    // the fault falls on w20 or on the count.
    const std::string w =
        "w\t0.212\t1.2931\t2.3065\t8.2956\t6.4133\t0.8334\t3.0194\t0.001\t1.8722\t"
        "0.1666\t0.796\t1.4835\t0.0614\t0.2629\t1.6483\t0.6014\t1.8729\t0.5425\t"
        "0.0912\t0.0658";
    const struct {
        std::string text;
        std::size_t line;
        const char* problem;
    } cases[] = {
        {"", 0, "no parameters (a line w<TAB>w0<TAB>...<TAB>w20)"},
        {"# only a comment\n", 0, "no parameters (a line w<TAB>w0<TAB>...<TAB>w20)"},
        {w + "\n", 1, "w holds 20 numbers, not 21"},
        {w + "\t0.1542\t0.1\n", 1, "w holds more than 21 numbers"},
        {w + "\t0.9\n", 1, "w20 = 0.9 is outside its range, 0.1 to 0.8"},
        {w + "\tnan\n", 1, "w20 is not a number: 'nan'"},
        {w + "\tinf\n", 1, "w20 is not a number: 'inf'"},
        {w + "\t0,15\n", 1, "w20 is not a number: '0,15'"},
        {w + "\t\n", 1, "w20 is not a number: ''"},
        {w + "\t0.1542\n" + w + "\t0.1542\n", 2, "w is given twice"},
        {"\nfitted\tyesterday\n" + w + "\t0.1542\n", 2,
         "fitted is not a time as YYYY-MM-DDTHH:MM:SSZ: 'yesterday'"},
        {"reviews\t-3\n", 1, "reviews is not a whole number: '-3'"},
        {"reviews\t1\nreviews\t2\n", 2, "reviews is given twice"},
        {"w 0.212 1.2931\n", 1, "no tab after 'w 0.212 1.2931'"},
        {"W\t0.212\n", 1, "no such key: 'W'"},
        {"\x1b]0;PWNED\x07\t1\n", 1, "no such key: '?]0;PWNED?'"},
        {std::string(kLongestParameterFile + 1, '#'), 0, "longer than a parameter file is"},
    };
    for (const auto& c : cases) {
        const ParameterText read = parseParameterFile(c.text);
        EXPECT_FALSE(read.parameters) << c.problem;
        EXPECT_EQ(read.line, c.line) << c.problem;
        EXPECT_EQ(read.problem, c.problem);
    }
}

// Gives each test a new folder of its own, removed with its contents afterwards.
class FsrsParameterFileReading : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vk-fsrs-parameters-XXXXXX").string();
        // mkdtemp writes the folder's final name over the X's, so it needs a buffer it may change,
        // not a literal.
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    void write(const char* name, const std::string& text) const {
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file before a test reads it. Binary mode keeps the bytes as given.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    fs::path dir_;
};

// None yet: the defaults and nothing to tell. Damaged or not a file: the defaults and why.
TEST_F(FsrsParameterFileReading, TheDefaultsServeWhereThereIsNoSoundFile) {
    const KeptParameters none = readParameterFile(path("none.tsv"));
    // A missing file is told apart from a damaged one by the empty problem: both have found false
    // and the default parameters.
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.problem, "");
    EXPECT_EQ(none.parameters.w, kDefaultParameters);

    write("sound.tsv", parameterFileText(fitted()));
    const KeptParameters sound = readParameterFile(path("sound.tsv"));
    EXPECT_TRUE(sound.found);
    EXPECT_EQ(sound.parameters, fitted());

    std::string text = parameterFileText(fitted());
    // Three characters past the line break stands w0, written 0.001. The replacement is as long,
    // so only that number is damaged.
    text.replace(text.find("\nw\t") + 3, 5, "0.0.1");
    write("damaged.tsv", text);
    const KeptParameters damaged = readParameterFile(path("damaged.tsv"));
    EXPECT_FALSE(damaged.found);
    // The w line is the fourth, after the comment, fitted and reviews. The path and line number
    // are put before the parser's own message.
    EXPECT_EQ(damaged.problem, path("damaged.tsv") + ":4: w0 is not a number: '0.0.1'");
    EXPECT_EQ(damaged.parameters.w, kDefaultParameters);

    // The link leads to the file just read as sound, so its refusal below comes from its being a
    // link, not from its contents.
    ASSERT_EQ(::symlink(path("sound.tsv").c_str(), path("link.tsv").c_str()), 0);
    // Nothing ever writes to this pipe. A reader that opened it in the ordinary blocking way would
    // wait forever and hang the test.
    ASSERT_EQ(::mkfifo(path("fifo.tsv").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.tsv");
    for (const char* name : {"link.tsv", "fifo.tsv", "folder.tsv"}) {
        const KeptParameters refused = readParameterFile(path(name));
        EXPECT_FALSE(refused.found) << name;
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the problem begins with the path. The reason after it is left open, as it may differ
        // between the three.
        EXPECT_EQ(refused.problem.rfind(path(name) + ": ", 0), 0u) << refused.problem;
        EXPECT_EQ(refused.parameters.w, kDefaultParameters) << name;
    }
    // Longer than any parameter file: not read whole.
    write("long.tsv", std::string(4 * kLongestParameterFile, '#'));
    // The parser's message again, but without a line number, since the problem belongs to no
    // single line.
    EXPECT_EQ(readParameterFile(path("long.tsv")).problem,
              path("long.tsv") + ": longer than a parameter file is");
}

}  // namespace
}  // namespace vk::review::fsrs
