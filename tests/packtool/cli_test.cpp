// The real versekit-pack binary on files in a temporary folder: messages, exit status and
// the bytes it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "formats/grade_history.h"
#include "records/bible_books.h"
#include "records/card_identity.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "review/fsrs_parameters.h"
#include "simulated_learner.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace vk::test {
namespace {

namespace fs = std::filesystem;

// Runs the packing program as a child process for each check and compares its exit status,
// standard output, standard error and the files it leaves with exact expected values. The base
// fixture gives each test its own folder; its fields set up the environment, memory limit and kind
// of output of the runs that follow, and an Outcome carries the result of one finished run, with
// status -1 until a normal exit is seen. Tests put input files in the folder, run commands by
// relative name, then read the folder back. Expected packs are built with the library's own record
// builders, so a test compares whole packs byte for byte. The later fixture adds cards and a grade
// history for the commands about due cards and statistics, which run for fixed dates wherever the
// history matters.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Collects bytes until read returns zero or an error, and treats both as the end. It serves pipes,
// the master end of a terminal and a FIFO, so it returns only once the writers of the descriptor
// have closed their ends.
std::string readAll(int fd) {
    std::string bytes;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    return bytes;
}

// Builds the expected bytes of one classic card. The verse lines are padded with empty strings to
// the six a card has, so a test names only the lines it fills; a seventh line would be dropped by
// the resize. One record is 441 bytes, the number the tests about damage and sizes count with.
std::string record(const std::string& reference, std::vector<std::string> lines = {}) {
    lines.resize(6);
    std::array<std::string, 6> fixed;
    for (int k = 0; k < 6; ++k) fixed[k] = lines[k];
    return buildRecord(reference, fixed);
}

// googletest makes a new fixture object for each test, so the folder and the settings below start
// afresh every time. Within one test the settings stay as they were last set and act on each later
// run().
class PackToolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the six X in place, so it needs a writable string; the folder it makes
        // is open to its owner alone. Tests that run the program as another user must widen the
        // mode themselves.
        std::string pattern = (fs::temp_directory_path() / "vk-pack-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
    }
    void TearDown() override {
        // The overloads with an error code do not throw, so trouble while cleaning up does not
        // fail a test that has passed.
        std::error_code ignored;
        // The owner's rights come back before the removal, because entries can be deleted only
        // from a folder one may write to and search.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    // Runs versekit-pack in the folder with `input` on standard input. As an ordinary user
    // when asked, since root may write into any folder.
    Outcome run(const std::vector<std::string>& args, const std::string& input = "",
                bool ordinaryUser = false) {
        // Index 0 is the end that is read and index 1 the end that is written, for all three
        // pairs. openpty below is called so that the terminal follows the same order: out[0] is
        // the master, which the test reads, and out[1] the terminal the child writes to.
        int in[2], out[2], err[2];
        if (::pipe(in) || ::pipe(err)) return {};
        // Standard output on a terminal when asked: the other end is read like a pipe.
        if (terminalOutput_ ? ::openpty(&out[0], &out[1], nullptr, nullptr, nullptr) != 0
                            : ::pipe(out) != 0)
            return {};
        // After the fork each side closes the ends it does not use. Should the parent keep out[1]
        // or err[1], readAll would wait for an end that cannot come, since the parent itself would
        // still count as a writer.
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::dup2(err[1], 2);
            // The copies on 0, 1 and 2 are enough. in[1] above all must go: a child that held the
            // write end of its own standard input would not see that input end.
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
            // Comes after the pipe was put on descriptor 1 and replaces it, so that the parent
            // reads an end at once and Outcome::out stays empty.
            if (discardOutput_) ::dup2(::open("/dev/null", O_WRONLY), 1);
            execInChild(args, ordinaryUser);
        }
        ::close(in[0]);
        ::close(out[1]);
        ::close(err[1]);
        // With no input the write is left out and the close that follows gives the child an
        // immediate end of file, so a command that reads standard input gets zero bytes and does
        // not wait.
        if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) ADD_FAILURE();
        ::close(in[1]);
        // Both outputs are read to their end before waitpid. Waiting first could hang: a child
        // with more to say than a pipe holds would block on its write and not exit.
        Outcome r;
        r.out = readAll(out[0]);  // a terminal's end reads an error, not an end, once closed
        r.err = readAll(err[0]);
        ::close(out[0]);
        ::close(err[0]);
        // The child is reaped here, so no zombie stays behind and the caller may look at the files
        // at once: the program has ended by then.
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child ended by a signal gives -1, the same as a run whose pipes could not be made, so
        // neither can pass for the 0, 1 or 2 the tests expect.
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    // Turns the forked child into the program and does not come back. The working folder becomes
    // the test's own, which is why tests pass bare file names. Failures before the exec leave
    // through _exit with 125, 126 or 127, codes no test expects; _exit also keeps the child from
    // flushing googletest's copied buffers or running its exit handlers.
    [[noreturn]] void execInChild(const std::vector<std::string>& args, bool ordinaryUser) {
        if (::chdir(dir_.c_str()) != 0) ::_exit(126);
        // Nothing of the real home: the Bible library looks in ~/.sword.
        ::setenv("HOME", dir_.c_str(), 1);
        ::setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
        ::setenv("TZ", "UTC", 1);  // local days are the days of the history's times
        // putenv keeps the pointer it is given and copies nothing. The strings belong to the
        // child's copy of the fixture and live until the exec. They are set after HOME,
        // XDG_STATE_HOME and TZ, so a test may override those as well.
        for (const auto& e : environment_) ::putenv(const_cast<char*>(e.c_str()));
        if (memoryLimit_ != 0) {
            // Soft and hard limit are the same, so the program cannot raise its own. The limit
            // outlives the exec and binds only the child; the test process keeps its memory.
            const rlimit limit{memoryLimit_, memoryLimit_};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // Opened before the user changes: the build folder may lie where nobody else
        // may look (a clone in a private temporary folder).
        const int binary = ::open(VERSEKIT_PACK_BINARY, O_RDONLY | O_CLOEXEC);
        // The group changes first, because a process that has given up root by setuid may no
        // longer change its group. When the tests do not run as root there is nothing to give up
        // and the step is skipped.
        if (ordinaryUser && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(125);
        // exec wants an array of char pointers closed by a null pointer. The pointers reach into
        // args, which must stay unchanged until the exec; the casts only satisfy the signature.
        std::vector<char*> argv{const_cast<char*>(VERSEKIT_PACK_BINARY)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::fexecve(binary, argv.data(), environ);
        ::_exit(127);
    }

    // Starts versekit-pack without waiting for it, its output thrown away.
    pid_t start(const std::vector<std::string>& args) {
        // No pipes are made here, so the child cannot block on output that nobody reads while the
        // test polls the folder.
        const pid_t child = ::fork();
        if (child == 0) {
            // Opened for reading and writing, so one descriptor serves as empty standard input and
            // as both outputs.
            const int null = ::open("/dev/null", O_RDWR);
            for (int fd : {0, 1, 2}) ::dup2(null, fd);
            execInChild(args, false);
        }
        // The caller must reap this process with waitpid; nothing in the fixture does it.
        return child;
    }

    // Replaces the whole file, and follows a symbolic link to its target. The stream is a
    // temporary, so the file is flushed and closed before the next statement runs the program.
    // Inside the fixture this name hides the system call, hence ::write in run().
    void write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    // A file that does not exist reads as an empty string, like an empty file. Where the
    // difference matters the tests ask exists().
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Follows links, so a symbolic link to a missing file counts as not there.
    bool exists(const std::string& name) { return fs::exists(dir_ / name); }
    // Reads a sample from its own folder. Tests write a copy into the temporary folder and work on
    // that, so the sample itself stays as it is.
    std::string samplePack(const std::string& name) {
        std::ifstream in(fs::path(SAMPLES_DIR) / name, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // A folder of Bible modules for the library: those named, or none at all.
    std::string bibleFolder(const std::vector<std::string>& confs) {
        // The number of Bibles is part of the name so that one test can make several folders: two,
        // one and none give sword-2, sword-1 and sword-0. A second call with the same number above
        // zero would throw, since copy_file does not overwrite.
        const fs::path folder = dir_ / ("sword-" + std::to_string(confs.size()));
        // Made for an empty list too: the library then finds a proper module folder that lists
        // nothing.
        fs::create_directories(folder / "mods.d");
        for (const auto& conf : confs)
            fs::copy_file(fs::path(kSwordRoot) / "mods.d" / conf, folder / "mods.d" / conf);
        // The library learns of a Bible from its file in mods.d. The texts can therefore be linked
        // as a whole: a Bible whose conf was not copied stays unknown although its data can be
        // reached.
        if (!confs.empty()) {
            fs::create_directory_symlink(fs::path(kSwordRoot) / "modules", folder / "modules");
            // The book names of other languages than English.
            fs::create_directory_symlink(fs::path(kSwordRoot) / "locales.d", folder / "locales.d");
        }
        return folder.string();
    }

    fs::path dir_;
    // NAME=value strings, put into the environment of each child and not of the test process. A
    // test may assign a new list between two runs.
    std::vector<std::string> environment_;
    rlim_t memoryLimit_ = 0;  // of the address space; 0: none
    bool discardOutput_ = false;
    bool terminalOutput_ = false;
    static constexpr const char* kSwordRoot = "/usr/share/sword";
};

// A comment, a verse broken over two lines and two blank lines between the cards: the import has
// to drop the first, join the second and take the blank lines as one gap.
const std::string kVerses =
    "# memory verses for March\n"
    "John 3:16\n"
    "For God so loved the world, that he gave his only begotten Son, that whosoever\n"
    "believeth in him should not perish, but have everlasting life.\n"
    "\n\n"
    "Psalm 119:105\n"
    "Thy word is a lamp unto my feet, and a light unto my path.\n";

// The verse is joined and wrapped again at 70 columns. Its first line ends at "that" with 68
// characters, since "whosoever" would make it 78; the second ends at "everlasting" with 66, since
// "life." would make it 72. --upper changes the reference and leaves the verse alone.
TEST_F(PackToolTest, ImportsAVerseListIntoAPack) {
    write("march.txt", kVerses);
    Outcome r = run({"import", "--upper", "-o", "MARCH.PAK", "march.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(
        read("MARCH.PAK"),
        record("JOHN 3:16",
               {"For God so loved the world, that he gave his only begotten Son, that",
                "whosoever believeth in him should not perish, but have everlasting", "life."}) +
            record("PSALM 119:105",
                   {"Thy word is a lamp unto my feet, and a light unto my path."}));
    // Standard input to standard output.
    Outcome piped = run({"import", "--upper"}, kVerses);
    EXPECT_EQ(piped.status, 0);
    // Without -o the pack goes to standard output, with the same bytes as the file.
    EXPECT_EQ(piped.out, read("MARCH.PAK"));
    Outcome listed = run({"list", "MARCH.PAK"});
    EXPECT_EQ(listed.out, "1\tJOHN 3:16\n2\tPSALM 119:105\n");
}

TEST_F(PackToolTest, RefusedInputIsReportedWithItsPlaceAndNothingIsWritten) {
    // The message is only the start of what is expected: program, file, line and column. The
    // wording after it is left open.
    struct Case {
        std::string input;
        std::string message;
    };
    // Columns count from 1. "For God so " is 11 characters, so the note stands in column 12. A
    // reference may have 15, so the fault of the second input is its 16th character. "back" puts
    // the backslash in column 5.
    const Case cases[] = {
        {"JOHN 3:16\nFor God so ♪ loved\n", "versekit-pack: in.txt:2:12: "},
        {"THE FIRST EPISTLE\nverse\n", "versekit-pack: in.txt:1:16: "},
        {"A\nback\\slash\n", "versekit-pack: in.txt:2:5: "},
    };
    // OUT.PAK must not appear for any of the inputs, although the reference line before the fault
    // was good in two of them: a pack is made whole or not at all.
    for (const auto& c : cases) {
        write("in.txt", c.input);
        Outcome r = run({"import", "-o", "OUT.PAK", "in.txt"});
        EXPECT_EQ(r.status, 1) << c.input;
        EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
        EXPECT_FALSE(exists("OUT.PAK")) << c.input;
        EXPECT_EQ(r.out, "");
    }
    Outcome fromStdin = run({"import"}, "A\n\x07\n");
    EXPECT_EQ(fromStdin.status, 1);
    EXPECT_EQ(fromStdin.err.substr(0, 21), "versekit-pack: -:2:1:") << fromStdin.err;
}

// Three attempts on one existing pack. The plain import must leave its bytes alone, --append must
// keep them and add the new card behind them, and --force must drop them.
TEST_F(PackToolTest, AnExistingOutputNeedsForceOrAppend) {
    write("a.txt", "A 1:1\nfirst\n");
    write("b.txt", "B 2:2\nsecond\n");
    ASSERT_EQ(run({"import", "-o", "P.PAK", "a.txt"}).status, 0);
    // Kept before the refused import, so the comparison is with the bytes really on disk.
    const std::string first = read("P.PAK");
    Outcome refused = run({"import", "-o", "P.PAK", "b.txt"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "versekit-pack: P.PAK: exists; use --force to replace it\n");
    EXPECT_EQ(read("P.PAK"), first);
    ASSERT_EQ(run({"import", "--append", "-o", "P.PAK", "b.txt"}).status, 0);
    EXPECT_EQ(read("P.PAK"), first + record("B 2:2", {"second"}));
    ASSERT_EQ(run({"import", "--force", "-o", "P.PAK", "b.txt"}).status, 0);
    EXPECT_EQ(read("P.PAK"), record("B 2:2", {"second"}));
    // No temporary file is left behind.
    int files = 0;
    // Iterating a folder shows hidden files too, so a temporary file left behind would raise the
    // count. Each true adds one.
    for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
    // The three are a.txt, b.txt and P.PAK.
    EXPECT_EQ(files, 3);
}

TEST_F(PackToolTest, UsageErrorsExitWithTwo) {
    // The file exists, so a command that names it cannot fail merely because its input is missing.
    write("v.tsv", "A\tverse\n");
    // A wrong command line gives 2, where refused data or a refused file gives 1. --keep-lines is
    // wrong here because of the input's name: a .tsv file has no verse lines to keep. --append is
    // wrong without an output to add to.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"import", "--keep-lines", "v.tsv"},
        {"import", "-f", "xml"},
        {"import", "--append"},
        {"list"},
        {"split", "--size", "0", "v.tsv"},
        {"help", "frobnicate"},
    };
    for (const auto& args : cases) {
        Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << (args.empty() ? "(none)" : args[0]) << ": " << r.err;
        // rfind with position 0 looks only at the start, so this asks whether the message begins
        // with the program's name.
        EXPECT_EQ(r.err.rfind("versekit-pack: ", 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
}

// The whole error text is compared. A wrong number ends with the hint to try --help; an unknown
// command has its hint within the one line.
TEST_F(PackToolTest, WrongNumbersAndUnknownCommandsSayWhatIsWrong) {
    write("P.PAK", record("A") + record("B"));
    const std::string sizeWanted = "versekit-pack: --size must be a whole number from 1\n";
    const std::string maxWanted = "versekit-pack: --max must be a whole number from 1\n";
    const std::string tryHelp = "Try 'versekit-pack --help'.\n";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"imprt", "-o", "X.PAK"},
         "versekit-pack: no command 'imprt' (see versekit-pack --help)\n"},
        {{"help", "imprt"}, "versekit-pack: no command 'imprt' (see versekit-pack --help)\n"},
        {{"split", "--size", "0", "P.PAK"}, sizeWanted + tryHelp},
        {{"split", "--size", "-1", "P.PAK"}, sizeWanted + tryHelp},
        {{"split", "--size", "2.5", "P.PAK"}, sizeWanted + tryHelp},
        {{"due", "P.PAK", "--max", "-5"}, maxWanted + tryHelp},
        {{"due", "P.PAK", "--max", "1e3"}, maxWanted + tryHelp},
        {{"delete", "P.PAK", "1", "-1"},
         "versekit-pack: card numbers must be whole numbers from 1, not '-1'\n" + tryHelp},
        {{"delete", "P.PAK", "0"},
         "versekit-pack: card numbers must be whole numbers from 1, not '0'\n" + tryHelp},
    };
    // The failure text shows args[1], so each row must have at least two arguments.
    for (const auto& c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // No refused command touched the pack or made an output, such as the first part of a split or
    // the file named after -o.
    EXPECT_EQ(read("P.PAK"), record("A") + record("B"));
    EXPECT_FALSE(exists("P-1.PAK"));
    EXPECT_FALSE(exists("X.PAK"));
    // A word that names no command still lets --help answer.
    EXPECT_EQ(run({"imprt", "--help"}).out, run({"--help"}).out);
}

// The refusal depends on what standard output is, so it must come for "-o -" and for no -o at all.
// The output setting is switched on after the input files are written and holds for all the runs
// below.
TEST_F(PackToolTest, PackBytesAreNeverWrittenToATerminal) {
    write("P.PAK", record("A", {"x"}));
    write("a.txt", "A 1\nfirst\n");
    // A history with its header and no grades, so that due has a readable file and its refusal
    // comes from the terminal alone.
    write("H.TSV", std::string(kHistoryHeader) + "\n");
    terminalOutput_ = true;
    const std::vector<std::vector<std::string>> refused = {
        {"import", "a.txt"},
        {"import", "-o", "-", "a.txt"},
        {"repair", "-o", "-", "P.PAK"},
        {"merge", "-o", "-", "P.PAK"},
        {"due", "P.PAK", "-o", "-", "--history", "H.TSV"},
        {"verses", "John 3:16"},
    };
    for (const auto& args : refused) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(r.err,
                  "versekit-pack: a pack is not written to a terminal; give -o FILE or redirect "
                  "standard output\nTry 'versekit-pack --help'.\n")
            << args[0];
    }
    // Text is for the terminal.
    EXPECT_EQ(run({"export", "P.PAK"}).status, 0);
    // Only the status is compared for text, since a terminal turns each newline into carriage
    // return and newline and the bytes read back would differ.
    EXPECT_EQ(run({"list", "P.PAK"}).status, 0);
    // With -o and a file name the terminal does not matter: the pack goes to the file.
    EXPECT_EQ(run({"import", "-o", "A.PAK", "a.txt"}).status, 0);
    EXPECT_EQ(read("A.PAK"), record("A 1", {"first"}));
}

TEST_F(PackToolTest, HugeNumbersMeanMoreThanThePackHolds) {
    write("P.PAK", record("A") + record("B") + record("C"));
    // The exact number of cards, the largest 64-bit number and one that no 64-bit number holds
    // must all give one part with all three cards. --force is needed because each round writes
    // P-1.PAK again.
    for (const std::string size : {"3", "18446744073709551615", "99999999999999999999999"}) {
        const Outcome split = run({"split", "--force", "--size", size, "P.PAK"});
        EXPECT_EQ(split.status, 0) << size << ": " << split.err;
        EXPECT_EQ(split.out, "P-1.PAK\n") << size;
        EXPECT_EQ(read("P-1.PAK"), read("P.PAK")) << size;
    }
    // This is 2^64 + 1, which would wrap to card 1 in 64 bits. The message must show it in full.
    // Card 2 exists, yet it stays: one unknown number stops the whole deletion.
    const Outcome deleted = run({"delete", "P.PAK", "2", "18446744073709551617"});
    EXPECT_EQ(deleted.status, 1);
    EXPECT_EQ(deleted.err, "versekit-pack: P.PAK: no card 18446744073709551617; the pack has 3\n");
    EXPECT_EQ(read("P.PAK"), record("A") + record("B") + record("C"));
    // There is no history in the test's state folder, so all three cards are new and due, and the
    // limit is far above them.
    const Outcome due = run({"due", "P.PAK", "--max", "99999999999999999999", "-o", "-"});
    EXPECT_EQ(due.status, 0) << due.err;
    EXPECT_EQ(due.out, read("P.PAK"));
}

TEST_F(PackToolTest, HelpAndVersion) {
    Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("versekit-pack ", 0), 0u);
    // The empty entry stands for the program's own --help, which has no command to repeat after
    // "help".
    for (const std::string command : {"", "import", "export", "check", "repair", "list", "split",
                                      "merge", "delete", "due", "stats"}) {
        Outcome help = run(command.empty() ? std::vector<std::string>{"--help"}
                                           : std::vector<std::string>{command, "--help"});
        EXPECT_EQ(help.status, 0) << command;
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << command << ": " << line;
        if (!command.empty()) {
            // "help import" and "import --help" must print the same text.
            EXPECT_EQ(run({"help", command}).out, help.out) << command;
        }
    }
}

// Text and JSON must carry all a pack holds. --keep-lines matters: without it the import would
// wrap the verses anew, and packs with line breaks set by hand would not come back byte for byte.
TEST_F(PackToolTest, SamplePacksSurviveTheRoundTrips) {
    for (const std::string name : {"TUTORIAL.PAK", "PRACTICE.PAK"}) {
        write(name, samplePack(name));
        Outcome text = run({"export", name});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(run({"import", "--keep-lines"}, text.out).out, samplePack(name)) << name;
        Outcome json = run({"export", "-f", "json", name});
        EXPECT_EQ(run({"import", "-f", "json", "--keep-lines"}, json.out).out, samplePack(name));
        // And text -> pack -> text gives the text back.
        write("again.PAK", run({"import", "--keep-lines"}, text.out).out);
        EXPECT_EQ(run({"export", "again.PAK"}).out, text.out) << name;
        fs::remove(dir_ / "again.PAK");
    }
}

// The counterpart of record() for a Unicode card, padded to six lines in the same way. The builder
// returns more than the bytes; only those are used.
std::string unicodeRecord(const std::string& reference, std::vector<std::string> lines = {}) {
    lines.resize(6);
    std::array<std::string, 6> fixed;
    for (int k = 0; k < 6; ++k) fixed[k] = lines[k];
    return buildUnicodeRecord(reference, fixed).bytes;
}

// Wrapped by columns, not bytes: a Cyrillic letter is two bytes and one column, a Hangul
// syllable three bytes and two columns.
const std::string kRussianAndKorean =
    "Иоанна 3:16\n"
    "Ибо так возлюбил Бог мир, что отдал Сына Своего Единородного, дабы всякий верующий в Него, "
    "не погиб, но имел жизнь вечную.\n"
    "\n"
    "요한복음 3:16\n"
    "하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 그를 믿는 자마다 멸망하지 않고 "
    "영생을 얻게 하려 하심이라\n"
    "\n"
    "Cafe\u0301 1:1\n"
    "JEHOVÁ\n";

// The name of the output chooses the kind of pack, and .pku in small letters works like .PKU.
TEST_F(PackToolTest, AUnicodePackKeepsEveryScriptItAllowsAndGivesItBack) {
    write("memory.txt", kRussianAndKorean);
    Outcome r = run({"import", "-o", "MEMORY.PKU", "memory.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The first Russian line ends at 66 columns, as the next word would make it 73. The first
    // Korean line ends at 64: a syllable takes two columns, so the next word of three would make
    // it 71. Counting bytes would have broken both lines much earlier.
    const std::string expected =
        unicodeRecord("Иоанна 3:16",
                      {"Ибо так возлюбил Бог мир, что отдал Сына Своего Единородного, дабы",
                       "всякий верующий в Него, не погиб, но имел жизнь вечную."}) +
        unicodeRecord("요한복음 3:16",
                      {"하나님이 세상을 이처럼 사랑하사 독생자를 주셨으니 이는 그를 믿는",
                       "자마다 멸망하지 않고 영생을 얻게 하려 하심이라"}) +
        unicodeRecord("Caf\u00e9 1:1", {"JEHOVÁ"});  // in NFC
    EXPECT_EQ(read("MEMORY.PKU"), expected);
    // Export, from the file and from standard input (told by its shape), then import again:
    // the same bytes.
    Outcome text = run({"export", "MEMORY.PKU"});
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(run({"export", "-"}, expected).out, text.out);
    EXPECT_EQ(text.out.substr(0, text.out.find('\n')), "Иоанна 3:16");
    write("again.txt", text.out);
    ASSERT_EQ(run({"import", "--keep-lines", "-o", "AGAIN.pku", "again.txt"}).status, 0);
    EXPECT_EQ(read("AGAIN.pku"), expected);
    Outcome json = run({"export", "-f", "json", "MEMORY.PKU"});
    // No -f is given for the import below, so the format must be told from the name .json.
    write("again.json", json.out);
    ASSERT_EQ(run({"import", "--keep-lines", "-o", "JSON.PKU", "again.json"}).status, 0);
    EXPECT_EQ(read("JSON.PKU"), expected);
}

// Width and place are counted differently. In the long Korean reference seven syllables fill 14 of
// 15 columns and the eighth would reach 16, so the place is character 8, not column 15 of the
// screen.
TEST_F(PackToolTest, AUnicodePackRefusesWhatItsFieldsCannotHoldWithThePlace) {
    struct Case {
        std::string input;
        std::string message;
    };
    const Case cases[] = {
        {"Иоанна 3:16\nשלום עליכם\n",
         "versekit-pack: in.txt:2:1: right-to-left character U+05E9 cannot be stored in a pack: "
         "terminals do not lay out right-to-left text\n"},
        {"요한복음요한복음 3:16\nverse\n",  // 16 columns in 8 characters
         "versekit-pack: in.txt:1:8: reference wider than 15 columns\n"},
        {"A 1:1\nzero\u200bwidth\n",
         "versekit-pack: in.txt:2:5: zero-width character U+200B cannot be stored in a pack\n"},
        {"A 1:1\nback\\slash\n", "versekit-pack: in.txt:2:5: \"\\\" cannot be stored in a pack\n"},
        {"A 1:1\n\xC3(\n", "versekit-pack: in.txt:2:1: invalid UTF-8\n"},
    };
    for (const auto& c : cases) {
        write("in.txt", c.input);
        Outcome r = run({"import", "-o", "OUT.PKU", "in.txt"});
        EXPECT_EQ(r.status, 1) << c.input;
        // Compares the first line of the error with its newline and leaves whatever may follow
        // open.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), c.message) << c.input;
        EXPECT_FALSE(exists("OUT.PKU")) << c.input;
    }
}

// Both samples go to a Unicode pack and back and must return with the same bytes. The second round
// finds U.PKU and BACK.PAK from the first, hence --force.
TEST_F(PackToolTest, ConvertTurnsAClassicPackIntoAUnicodeOneAndBack) {
    for (const std::string name : {"TUTORIAL.PAK", "PRACTICE.PAK"}) {
        write(name, samplePack(name));
        ASSERT_EQ(run({"convert", name, "-o", "U.PKU", "--force"}).status, 0) << name;
        // Both kinds must export to the same text, so the conversion changes how a card is stored
        // and not what it says.
        EXPECT_EQ(run({"export", "U.PKU"}).out, run({"export", name}).out) << name;
        Outcome back = run({"convert", "U.PKU", "-o", "BACK.PAK", "--force"});
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(read("BACK.PAK"), samplePack(name)) << name;
    }
    // Back to the code page only with what it holds: Á with --fold, Korean never.
    write("S.PKU", unicodeRecord("Salmo 23:1", {"JEHOVÁ es mi pastor"}));
    Outcome refused = run({"convert", "S.PKU", "-o", "S.PAK"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err.substr(0, refused.err.find('\n') + 1),
              "versekit-pack: S.PKU: card 1, verse line 1, column 6: character U+00C1 cannot be "
              "stored in a classic pack (--fold writes it as A; a .PKU pack holds it)\n");
    EXPECT_FALSE(exists("S.PAK"));
    // Á becomes a plain A, so the accent is lost for good: the last check of this test converts
    // S.PAK to a Unicode pack and still gets JEHOVA.
    ASSERT_EQ(run({"convert", "--fold", "S.PKU", "-o", "S.PAK"}).status, 0);
    EXPECT_EQ(read("S.PAK"), record("Salmo 23:1", {"JEHOVA es mi pastor"}));
    write("K.PKU", unicodeRecord("요한복음 3:16", {"하나님이"}));
    // --fold helps only with letters that have a plain counterpart. Korean has none, so the
    // refusal stands.
    EXPECT_EQ(run({"convert", "--fold", "K.PKU", "-o", "K.PAK"}).status, 1);
    // A name for the output that is not of the other kind is told which kind it must be.
    const struct {
        std::vector<std::string> args;
        std::string said;
    } wrongNames[] = {
        {{"convert", "S.PAK", "-o", "T.PAK"},
         "S.PAK is already a classic pack; give -o a name of the other kind (*.PKU)"},
        {{"convert", "S.PKU", "-o", "T.PKU"},
         "S.PKU is already a Unicode pack; give -o a name of the other kind (*.PAK)"},
        {{"convert", "S.PAK", "-o", "T.TXT"},
         "-o T.TXT: the name of the converted pack must end in .PKU"},
        {{"convert", "S.PKU", "-o", "T.TXT"},
         "-o T.TXT: the name of the converted pack must end in .PAK"},
    };
    for (const auto& c : wrongNames) {
        Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.said;
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "versekit-pack: " + c.said);
    }
    // Standard output has no name to ask for a kind: it takes the other one.
    EXPECT_EQ(run({"convert", "S.PAK", "-o", "-"}).out,
              unicodeRecord("Salmo 23:1", {"JEHOVA es mi pastor"}));
}

// Inputs of both kinds may be mixed. The cards are converted to the kind the output's name asks
// for, so one merge widens a classic card and another narrows a Unicode one.
TEST_F(PackToolTest, TheOtherCommandsWorkOnUnicodePacksAndWriteTheKindOfTheirOutput) {
    const std::string korean = unicodeRecord("요한복음 3:16", {"하나님이"});
    const std::string spanish = unicodeRecord("Salmo 23:1", {"JEHOVÁ"});
    write("U.PKU", korean + spanish);
    write("C.PAK", record("A 1:1", {"first"}));
    EXPECT_EQ(run({"list", "U.PKU"}).out, "1\t요한복음 3:16\n2\tSalmo 23:1\n");
    EXPECT_EQ(run({"check", "U.PKU"}).out, "U.PKU: 2 cards, no faults\n");
    ASSERT_EQ(run({"merge", "-o", "ALL.PKU", "C.PAK", "U.PKU"}).status, 0);
    EXPECT_EQ(read("ALL.PKU"), unicodeRecord("A 1:1", {"first"}) + korean + spanish);
    // Into a classic pack, Korean is refused even with --fold; the refusal says where it goes.
    Outcome merged = run({"merge", "--fold", "-o", "ALL.PAK", "C.PAK", "U.PKU"});
    EXPECT_EQ(merged.status, 1);
    EXPECT_EQ(merged.err.substr(0, merged.err.find('\n') + 1),
              "versekit-pack: U.PKU: card 1, reference, column 1: character U+C694 cannot be "
              "stored in a classic pack (a .PKU pack holds it)\n");
    EXPECT_FALSE(exists("ALL.PAK"));
    // Takes the Korean card out. What is left can be stored in a classic pack with --fold, so the
    // merge refused before now succeeds.
    ASSERT_EQ(run({"delete", "ALL.PKU", "2"}).status, 0);
    ASSERT_EQ(run({"merge", "--fold", "-o", "ALL.PAK", "ALL.PKU"}).status, 0);
    EXPECT_EQ(read("ALL.PAK"), record("A 1:1", {"first"}) + record("Salmo 23:1", {"JEHOVA"}));
    // A byte that is not UTF-8 is a fault of its card.
    std::string damaged = korean;
    // The byte lies in the first syllable of the first verse line, which has three bytes. With one
    // of them spoilt the other two cannot be decoded either: hence "3 bytes" from check and three
    // replacement characters after the repair.
    damaged[61] = '\xFF';
    write("D.PKU", damaged);
    Outcome checked = run({"check", "D.PKU"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_EQ(checked.out, "D.PKU: card 1, line 1: 3 bytes of invalid UTF-8 (shown as U+FFFD)\n");
    // Repair mends what check finds, and a second repair finds nothing left.
    Outcome repaired = run({"repair", "-o", "R.PKU", "D.PKU"});
    EXPECT_EQ(repaired.status, 0) << repaired.err;
    EXPECT_EQ(repaired.out, "D.PKU: card 1, line 1: 3 bytes of invalid UTF-8 replaced by U+FFFD\n");
    EXPECT_EQ(read("R.PKU"), unicodeRecord("요한복음 3:16", {"\uFFFD\uFFFD\uFFFD나님이"}));
    EXPECT_EQ(run({"check", "R.PKU"}).out, "R.PKU: 1 card, no faults\n");
    // With "-o -" the pack itself takes standard output, so the remark comes on standard error;
    // with a file name the repair above reported on standard output.
    EXPECT_EQ(run({"repair", "-o", "-", "R.PKU"}).err, "R.PKU: nothing to mend; copied as it is\n");
    // A blank reference cannot be mended: repair says so and does not claim success.
    write("B.PKU", korean + unicodeRecord("", {"text"}));
    Outcome blank = run({"repair", "-o", "M.PKU", "B.PKU"});
    EXPECT_EQ(blank.status, 1);
    EXPECT_EQ(blank.out,
              "B.PKU: card 2, reference: blank reference (not mended: give the card a reference "
              "in the editor)\n");
    // The pack is written although the status is 1: repair mends what it can, and the card with
    // the blank reference is copied unchanged.
    EXPECT_EQ(read("M.PKU"), korean + unicodeRecord("", {"text"}));
}

TEST_F(PackToolTest, CheckAndRepairADamagedPack) {
    // The literal is split because a hexadecimal escape takes every hex digit after it: "\x07b"
    // would be one character, 0x7B, and not a control byte followed by b.
    std::string damaged = record("GOOD 1:1", {"fine"}) + record("BAD 2:2", {"a\x07"
                                                                            "b"});
    damaged[441 + 86] = 'x';                   // card 2 loses a separator
    damaged += record("PART").substr(0, 300);  // and a partial third record
    write("D.PAK", damaged);
    write("H.PAK", record("GOOD 1:1", {"fine"}));
    // One sound and one damaged pack in the same call. Each gets its own report, and one fault
    // anywhere is enough for status 1.
    Outcome check = run({"check", "H.PAK", "D.PAK"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("H.PAK: 1 card, no faults"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("D.PAK: card 2, line 1: control byte"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("D.PAK: card 2, line 2: missing separator"), std::string::npos);
    EXPECT_NE(check.out.find("D.PAK: card 3: partial record of 300 bytes"), std::string::npos);
    EXPECT_EQ(run({"check", "H.PAK"}).status, 0);

    Outcome repair = run({"repair", "-o", "M.PAK", "D.PAK"});
    ASSERT_EQ(repair.status, 0) << repair.err;
    EXPECT_NE(repair.out.find("D.PAK: card 2"), std::string::npos) << repair.out;
    EXPECT_EQ(read("D.PAK"), damaged);  // the damaged pack itself is kept
    // Three whole records: the partial one of 300 bytes is filled up to 441 and not thrown away.
    EXPECT_EQ(read("M.PAK").size(), 3u * 441);
    EXPECT_EQ(run({"check", "M.PAK"}).status, 0);
    EXPECT_EQ(run({"repair", "-o", "M.PAK", "D.PAK"}).status, 1);  // exists
}

// A Unicode record holding bytes no pack should: the reference's and the first line's
// written into their fields as they are, the rest of the record as a pack has it.
std::string rawUnicodeRecord(const std::string& reference, const std::string& line) {
    std::string bytes = unicodeRecord("");
    bytes.replace(0, reference.size(), reference);
    bytes.replace(static_cast<std::size_t>(unicodeLineOffset(0)) + 1, line.size(), line);
    return bytes;
}

std::string repeated(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// The first thing in the output that a terminal would obey or could not read: a byte that is
// not UTF-8, a C0 control but the line end (and the tab or the "\r\n" a format parts with),
// DEL, a C1 control, the line and paragraph separators.
std::string firstUnsafe(const std::string& out, bool tabs, bool crlf) {
    for (std::size_t at = 0; at < out.size();) {
        const utf8::Decoded d = utf8::decodeNext(std::string_view(out).substr(at));
        const char32_t c = d.codePoint;
        const bool allowed = c == '\n' || (tabs && c == '\t') ||
                             (crlf && c == '\r' && out.compare(at + 1, 1, "\n") == 0);
        const bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029;
        if (d.status != utf8::Status::Complete || (control && !allowed))
            return "U+" + std::to_string(c) + " (byte " + std::to_string(at) + ")";
        at += d.length;
    }
    return "";
}

// Columns of a row on a terminal, whose tab stops are 8 apart.
int terminalColumns(const std::string& row) {
    std::string laidOut;
    for (char c : row)
        laidOut +=
            c == '\t' ? std::string(8 - unicode::columnWidth(laidOut) % 8, ' ') : std::string(1, c);
    return unicode::columnWidth(laidOut);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(PackToolTest, ADamagedPackSendsNoControlToATerminal) {
    struct Case {
        std::string reference, line;   // as stored
        std::string shown, shownLine;  // as list and export show them
        std::string statsColumn;       // the reference column of stats --cards: 16 columns
        std::string listed = shown;    // cut to the row of list
    };
    const std::string esc(60, '\x1b');
    const Case cases[] = {
        {"E\x1b]0;PWNED\x07", "line \x1b[31mred\x07", "E<0x1b>]0;PWNED<0x07>",
         "line <0x1b>[31mred<0x07>", "E<0x1b>]0;PW... "},
        {"C1 \u009b31m", "\u009b2J", "C1 <U+009B>31m", "<U+009B>2J", "C1 <U+009B>31m  "},
        {std::string(4, '\0') + "NUL", std::string("nul\0x", 5), "<0x00><0x00><0x00><0x00>NUL",
         "nul<0x00>x", "<0x00><0x00>... "},
        {"DEL\x7f", "\x7f", "DEL<0x7f>", "<0x7f>", "DEL<0x7f>       "},
        {"TAB\tNL\nCR\r", "tab\tline\nbreak", "TAB<0x09>NL<0x0a>CR<0x0d>",
         "tab<0x09>line<0x0a>break", "TAB<0x09>NL<... "},
        {"BAD \xff\xfe\x9b", "\xc3(", "BAD \uFFFD\uFFFD\uFFFD", "\uFFFD(",
         "BAD \uFFFD\uFFFD\uFFFD         "},
        {repeated("語", 20), "wide", repeated("語", 20), "wide", "語語語語語語... "},
        // The widest a reference can be named: each of its 60 bytes a control. The row of
        // list keeps 72 columns after the number's tab.
        {esc, std::string(280, '\x1b'), repeated("<0x1b>", 60), repeated("<0x1b>", 280),
         "<0x1b><0x1b>... ", repeated("<0x1b>", 12).substr(0, 69) + "..."},
        {std::string(60, 'A'), std::string(280, 'x'), std::string(60, 'A'), std::string(280, 'x'),
         "AAAAAAAAAAAA... "},
    };
    write("H.TSV", std::string(kHistoryHeader) + "\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        write("D.PKU", rawUnicodeRecord(c.reference, c.line));
        const Outcome list = run({"list", "D.PKU"});
        EXPECT_EQ(list.out, "1\t" + c.listed + "\n");
        const Outcome text = run({"export", "-f", "text", "D.PKU"});
        EXPECT_EQ(text.out, c.shown + "\n" + c.shownLine + "\n");
        const Outcome tsv = run({"export", "-f", "tsv", "D.PKU"});
        EXPECT_EQ(tsv.out, c.shown + "\t" + c.shownLine + "\n");
        const Outcome csv = run({"export", "-f", "csv", "D.PKU"});
        EXPECT_EQ(csv.out, c.shown + "," + c.shownLine + "\r\n");
        const Outcome crib = run({"export", "-f", "crib", "D.PKU"});
        EXPECT_EQ(crib.out.substr(0, crib.out.find('\n')), c.shown);
        const Outcome json = run({"export", "-f", "json", "D.PKU"});
        const Outcome stats = run({"stats", "--cards", "--schedule", "leitner", "--date",
                                   "2026-12-21", "--history", "H.TSV", "D.PKU"});
        EXPECT_NE(
            stats.out.find("\n" + c.statsColumn + "0/0        0/0        1/1   -           new\n"),
            std::string::npos)
            << stats.out;
        const Outcome memory =
            run({"stats", "--cards", "--date", "2026-12-21", "--history", "H.TSV", "D.PKU"});
        EXPECT_NE(memory.out.find("\n" + c.statsColumn +
                                  "0/0        -     -  0/0        -     -  -           new\n"),
                  std::string::npos)
            << memory.out;
        const struct {
            const char* command;
            const Outcome& outcome;
            bool tabs, crlf;
        } outputs[] = {{"list", list, true, false},    {"text", text, false, false},
                       {"tsv", tsv, true, false},      {"csv", csv, false, true},
                       {"crib", crib, false, false},   {"json", json, false, false},
                       {"stats", stats, false, false}, {"stats", memory, false, false}};
        for (const auto& o : outputs) {
            EXPECT_EQ(o.outcome.status, 0) << o.command << ": " << o.outcome.err;
            EXPECT_EQ(firstUnsafe(o.outcome.out, o.tabs, o.crlf), "") << o.command;
        }
        for (const std::string& row : linesOf(list.out + stats.out + memory.out))
            EXPECT_LE(terminalColumns(row), 80) << row;
    }
}

// Only damage is named: a sound pack's texts, the code page's glyphs at its codes below 32
// and the scripts of a Unicode pack among them, are written as they always were.
TEST_F(PackToolTest, ASoundPackIsExportedAsItIs) {
    write("C.PAK", record("\x01 1:1", {"\x0d\x0e \x7f", "\x9b\xe1"}));
    EXPECT_EQ(run({"list", "C.PAK"}).out, "1\t\u263a 1:1\n");
    EXPECT_EQ(run({"export", "C.PAK"}).out, "\u263a 1:1\n\u266a\u266b \u2302\n\u00a2\u00df\n");
    EXPECT_EQ(run({"export", "-f", "tsv", "C.PAK"}).out,
              "\u263a 1:1\t\u266a\u266b \u2302 \u00a2\u00df\n");
    EXPECT_NE(run({"export", "-f", "json", "C.PAK"}).out.find("\"\u266a\u266b \u2302\""),
              std::string::npos);
    write("U.PKU", unicodeRecord("요한 3:16", {"Ибо так <0x1b> 語 \u00e9", "\u2302"}));
    EXPECT_EQ(run({"list", "U.PKU"}).out, "1\t요한 3:16\n");
    EXPECT_EQ(run({"export", "-f", "csv", "U.PKU"}).out,
              "요한 3:16,Ибо так <0x1b> 語 \u00e9 \u2302\r\n");
    EXPECT_NE(run({"export", "-f", "json", "U.PKU"}).out.find("\"Ибо так <0x1b> 語 \u00e9\""),
              std::string::npos);
}

// Five cards in parts of two give parts of two, two and one, named after the pack with its ending
// in the same small letters. Merged in order they must give the first pack again.
TEST_F(PackToolTest, SplitMergeAndDelete) {
    std::string bytes;
    for (int i = 1; i <= 5; ++i) bytes += record("R " + std::to_string(i));
    write("john.pak", bytes);
    Outcome split = run({"split", "--size", "2", "john.pak"});
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_EQ(split.out, "john-1.pak\njohn-2.pak\njohn-3.pak\n");
    EXPECT_EQ(read("john-3.pak"), record("R 5"));
    EXPECT_EQ(read("john.pak"), bytes);
    EXPECT_EQ(run({"split", "--size", "2", "john.pak"}).status, 1);  // the parts exist
    ASSERT_EQ(run({"merge", "-o", "ALL.PAK", "john-1.pak", "john-2.pak", "john-3.pak"}).status, 0);
    EXPECT_EQ(read("ALL.PAK"), bytes);
    // The numbers mean the cards as they were before the command, in any order. Taking out card 2
    // first and counting again would remove R 5 in place of R 4.
    Outcome deleted = run({"delete", "ALL.PAK", "4", "2"});
    ASSERT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_EQ(read("ALL.PAK"), record("R 1") + record("R 3") + record("R 5"));
    Outcome missing = run({"delete", "ALL.PAK", "9"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "versekit-pack: ALL.PAK: no card 9; the pack has 3\n");
}

TEST_F(PackToolTest, APackInUseOrAFailedWriteLeavesTheTargetAsItWas) {
    const std::string bytes = record("A") + record("B");
    write("P.PAK", bytes);
    {
        // An exclusive flock needs no right to write, so a read-only descriptor will do. The lock
        // belongs to this opening of the file; the program opens the pack itself and so meets the
        // lock like any other process. Closing the descriptor releases it.
        const int fd = ::open((dir_ / "P.PAK").c_str(), O_RDONLY);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        Outcome busy = run({"delete", "P.PAK", "1"});
        EXPECT_EQ(busy.status, 1);
        EXPECT_NE(busy.err.find("P.PAK: in use by another program"), std::string::npos) << busy.err;
        ::close(fd);
    }
    // A folder the user may not write to: the temporary file cannot be made.
    ::chmod(dir_.c_str(), 0755);
    ::chmod((dir_ / "P.PAK").c_str(), 0666);
    // The mode of the pack lets everybody write, so the refusal comes from the folder, where the
    // new version is first made under a temporary name. The error still names the pack, the only
    // name the user knows.
    Outcome failed = run({"delete", "P.PAK", "1"}, "", true);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "versekit-pack: P.PAK: Permission denied\n");
    EXPECT_EQ(read("P.PAK"), bytes);
}

// The entries of a folder that are hidden files: the temporary files of a write.
std::vector<std::string> hiddenFiles(const fs::path& folder) {
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty list and does not throw.
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
        if (entry.path().filename().string()[0] == '.')
            names.push_back(entry.path().filename().string());
    return names;
}

// Whatever the output's name leads to, it is written the way it can be: through a link
// at its target, straight into a stream or a device, never as a directory or a file the
// user may not write.
TEST_F(PackToolTest, EachKindOfOutputIsWrittenTheWayItCanBe) {
    write("v.txt", "A 1:1\nverse\n");
    const std::string card = record("A 1:1", {"verse"});
    const std::string old = record("OLD");
    // Only root can give files away or become another user. Cases that need this ask here or find
    // out when their set-up fails.
    const bool root = ::geteuid() == 0;
    // Started by the FIFO case and joined in its check. The text it receives may be read only
    // after the join, as two threads share it without a lock.
    std::thread reader;
    std::string received;
    // Uses lstat, which describes a link itself and not its target; otherwise a link replaced by a
    // regular file would go unnoticed.
    auto mode = [&](const std::string& name) {
        struct stat st {};
        ::lstat((dir_ / name).c_str(), &st);
        return st;
    };
    // One row of the table: arrange makes OUT.PAK, the program runs once, check looks at the
    // result. The loop at the end removes OUT.PAK and real, so each row starts without them.
    struct Case {
        std::string kind;
        std::function<bool()> arrange;  // false: cannot be made here
        std::vector<std::string> args;
        bool ordinaryUser;
        int status;
        std::string err;
        std::function<void()> check;
    };
    const std::vector<std::string> importForce = {"import", "--force", "-o", "OUT.PAK", "v.txt"};
    const std::vector<std::string> importAppend = {"import", "--append", "-o", "OUT.PAK", "v.txt"};
    const std::vector<std::string> deleteFirst = {"delete", "OUT.PAK", "1"};
    // As root the file is given to the user the program will run as, so its mode 0444 alone stands
    // in the way. The folder is writable for all: a new file could be put in the old one's place,
    // and the program must refuse all the same.
    auto readOnly = [&] {
        write("OUT.PAK", old);
        ::chmod((dir_ / "OUT.PAK").c_str(), 0444);
        if (root) {
            EXPECT_EQ(::chown((dir_ / "OUT.PAK").c_str(), 65534, 65534), 0);
        }
        ::chmod(dir_.c_str(), 0777);  // the user's own folder
        return true;
    };
    // Returns the set-up for a pack behind a link. bytes is copied into the inner function,
    // because the parameter is gone by the time the loop calls it; everything else outlives the
    // loop and may be held by reference.
    auto linkToReal = [&](const std::string& bytes) {
        return [&, bytes] {
            fs::create_directory(dir_ / "real");
            write("real/P.PAK", bytes);
            // The relative target is resolved from the folder the link is in, whatever the working
            // folder is.
            fs::create_symlink("real/P.PAK", dir_ / "OUT.PAK");
            return true;
        };
    };
    // The link must still be a link, the change must have reached its target, and no temporary
    // file may be left beside the target, which is a different folder from the link's.
    auto stillLinked = [&](const std::string& bytes) {
        return [&, bytes] {
            EXPECT_TRUE(S_ISLNK(mode("OUT.PAK").st_mode));
            EXPECT_EQ(read("real/P.PAK"), bytes);
            EXPECT_EQ(hiddenFiles(dir_ / "real"), std::vector<std::string>{});
        };
    };
    // The same words for all three ways of writing to the file, since --force allows replacing a
    // pack and not passing over its mode.
    const std::string denied = "versekit-pack: OUT.PAK: Permission denied\n";
    const Case cases[] = {
        {"regular",
         [&] {
             write("OUT.PAK", old);
             return true;
         },
         importForce, false, 0, "", [&] { EXPECT_EQ(read("OUT.PAK"), card); }},
        {"link, --append", linkToReal(old), importAppend, false, 0, "", stillLinked(old + card)},
        {"link, delete", linkToReal(old + card), deleteFirst, false, 0, "", stillLinked(card)},
        {"link to nothing",
         [&] {
             fs::create_symlink("nowhere.PAK", dir_ / "OUT.PAK");
             return true;
         },
         importForce, false, 1,
         "versekit-pack: OUT.PAK: a symbolic link to a missing file; nothing is made through "
         "it\n",
         [&] { EXPECT_FALSE(exists("nowhere.PAK")); }},
        {"FIFO",
         [&] {
             ::mkfifo((dir_ / "OUT.PAK").c_str(), 0600);
             // Opening a FIFO for reading blocks until a writer opens it, so this needs a thread
             // of its own; done here directly, it would stop the test before the program starts.
             reader = std::thread([&] {
                 const int fd = ::open((dir_ / "OUT.PAK").c_str(), O_RDONLY);
                 received = readAll(fd);
                 ::close(fd);
             });
             return true;
         },
         {"import", "-o", "OUT.PAK", "v.txt"},
         false,
         0,
         "",
         [&] {
             // Lets the reader go should nothing have been written.
             ::close(::open((dir_ / "OUT.PAK").c_str(), O_WRONLY | O_NONBLOCK));
             reader.join();
             EXPECT_EQ(received, card);
             EXPECT_TRUE(S_ISFIFO(mode("OUT.PAK").st_mode));
         }},
        {"character device",
         [&] { return ::mknod((dir_ / "OUT.PAK").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         {"import", "-o", "OUT.PAK", "v.txt"},
         false,
         0,
         "",
         [&] { EXPECT_TRUE(S_ISCHR(mode("OUT.PAK").st_mode)); }},
        {"directory",
         [&] {
             fs::create_directory(dir_ / "OUT.PAK");
             return true;
         },
         importForce, false, 1, "versekit-pack: OUT.PAK: Is a directory\n", [] {}},
        {"read-only, delete", readOnly, deleteFirst, true, 1, denied,
         [&] { EXPECT_EQ(read("OUT.PAK"), old); }},
        {"read-only, --append", readOnly, importAppend, true, 1, denied,
         [&] { EXPECT_EQ(read("OUT.PAK"), old); }},
        {"read-only, --force", readOnly, importForce, true, 1, denied,
         [&] { EXPECT_EQ(read("OUT.PAK"), old); }},
        {"another user's, replaced by root",
         [&] {
             // The command deletes the first card, so one card is left in a new file. Owner, group
             // and mode must be carried over from the old file, although root wrote the new one.
             write("OUT.PAK", old + card);
             ::chmod((dir_ / "OUT.PAK").c_str(), 0640);
             return root && ::chown((dir_ / "OUT.PAK").c_str(), 65534, 65534) == 0;
         },
         deleteFirst, false, 0, "",
         [&] {
             const struct stat st = mode("OUT.PAK");
             EXPECT_EQ(st.st_uid, 65534u);
             EXPECT_EQ(st.st_gid, 65534u);
             EXPECT_EQ(st.st_mode & 07777, 0640u);
             EXPECT_EQ(read("OUT.PAK"), card);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A row that cannot be set up, such as a device made without the right to make one, is
        // passed over and not counted as a failure.
        if (!c.arrange()) continue;
        const Outcome r = run(c.args, "", c.ordinaryUser);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.err);
        c.check();
        // Holds for refused and finished writes alike.
        EXPECT_EQ(hiddenFiles(dir_), std::vector<std::string>{});
        ::chmod(dir_.c_str(), 0700);
        // remove_all removes a link and does not follow it, so the target goes only with the
        // folder real, in the next step.
        fs::remove_all(dir_ / "OUT.PAK");
        fs::remove_all(dir_ / "real");
    }
}

// SIGINT, SIGTERM and SIGHUP while a big merge is being written: the temporary file goes,
// the pack is the old one or the new one, and the exit status tells the signal.
TEST_F(PackToolTest, ASignalDuringAWriteRemovesTheTemporaryFile) {
    constexpr int kCards = 100000;  // 44 MB: the write and its sync take a while
    const std::string one = record("BIG 1:1", {"a line"});
    std::string big;
    big.reserve(one.size() * kCards);
    for (int k = 0; k < kCards; ++k) big += one;
    write("BIG.PAK", big);
    const std::string old = record("OLD");
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        // Set once a signal has really stopped a write. An attempt can also end too late, with the
        // new pack in place, and then shows nothing about the interruption; up to ten are made for
        // each signal.
        bool interrupted = false;
        for (int attempt = 0; attempt < 10 && !interrupted; ++attempt) {
            // An attempt before may have replaced the pack, so the old contents are put back each
            // time.
            write("OUT.PAK", old);
            const pid_t child = start({"merge", "--force", "-o", "OUT.PAK", "BIG.PAK"});
            int status = 0;
            bool ended = false;
            // Bounds the polling, so a child that shows no temporary file and does not end cannot
            // keep the loop running for ever.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!ended && std::chrono::steady_clock::now() < until) {
                // A hidden file means that the write has begun and the pack is not yet replaced,
                // which is the moment to hit. Sent earlier, the signal might only find the program
                // starting.
                if (!hiddenFiles(dir_).empty()) {
                    ::kill(child, signal);
                    break;
                }
                // WNOHANG returns 0 while the child runs and its number once it has ended, so a
                // finished program ends the polling without a signal.
                ended = ::waitpid(child, &status, WNOHANG) == child;
                ::usleep(100);
            }
            // Reaps the child exactly once: if the polling already did so, a second wait would
            // fail. After a signal this waits for the program to clean up.
            if (!ended) ::waitpid(child, &status, 0);
            EXPECT_EQ(hiddenFiles(dir_), std::vector<std::string>{});
            const std::string now = read("OUT.PAK");
            EXPECT_TRUE(now == old || now == big) << now.size();
            // The program must end by its own exit. A child killed by the signal's default action
            // would fail here, and its temporary file would have stayed.
            ASSERT_TRUE(WIFEXITED(status)) << status;
            if (WEXITSTATUS(status) == 0) continue;  // done before the signal came
            // SIGHUP gives 129, SIGINT 130 and SIGTERM 143, the shell's convention for a program
            // ended by a signal.
            EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
            // With the old pack still there the write was stopped before the replacement. A signal
            // just after it gives the same status with the new pack, and another attempt follows.
            interrupted = now == old;
        }
        EXPECT_TRUE(interrupted);
    }
}

// A SIGKILL cannot be caught: what it left is shown by check, and taken away by the next
// write once no process could still be writing it.
TEST_F(PackToolTest, CheckShowsATemporaryFileAKillLeftAndTheNextWriteRemovesIt) {
    write("P.PAK", record("A") + record("B"));
    // Named as the program names its own: a dot, the pack's name, a dot and six characters.
    write(".P.PAK.Xy12Zw", "half a pack");
    Outcome check = run({"check", "P.PAK"});
    // A leftover file is a warning and no fault of the pack, so the status stays 0.
    EXPECT_EQ(check.status, 0);
    EXPECT_EQ(check.out,
              "P.PAK: warning: .P.PAK.Xy12Zw is left from an interrupted write (the next write "
              "to the pack removes it once it is a minute old)\n"
              "P.PAK: 2 cards, no faults\n");
    // Two minutes old, past the minute a leftover must reach before the next write may remove it.
    // The first value is the access time, the second the modification time.
    const timespec aWhileAgo[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
    ::utimensat(AT_FDCWD, (dir_ / ".P.PAK.Xy12Zw").c_str(), aWhileAgo, 0);
    EXPECT_EQ(run({"delete", "P.PAK", "1"}).status, 0);
    EXPECT_EQ(hiddenFiles(dir_), std::vector<std::string>{});
    EXPECT_EQ(run({"check", "P.PAK"}).out, "P.PAK: 1 card, no faults\n");
}

// A pack bigger than the memory the program may use is read a piece at a time by the
// commands that read it once; what must be held whole and does not fit is reported.
TEST_F(PackToolTest, BigPacksAreReadInPiecesAndMemoryThatRunsOutIsReported) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    // 100 MiB against a pack of 128 MiB, so a command that tried to hold the pack whole could not
    // succeed.
    memoryLimit_ = rlim_t{100} << 20;  // enough to start, not enough for the pack
    discardOutput_ = true;
    // The comma makes the empty file first and then yields its path, so resize_file finds
    // something to grow. The added bytes read as zeros, and file systems with sparse files store
    // no data for them.
    std::filesystem::resize_file((write("S.PAK", ""), dir_ / "S.PAK"), std::uintmax_t{128} << 20);
    const std::vector<std::vector<std::string>> readers = {
        {"list", "S.PAK"},
        {"export", "S.PAK"},
        {"stats", "--history", "/dev/null", "S.PAK"},
        {"due", "--history", "/dev/null", "-o", "D.PAK", "S.PAK"},
        {"check", "S.PAK"},
    };
    for (const auto& args : readers) {
        const Outcome r = run(args);
        // check ends with 1 because records of nothing but zeros are faulty cards; the other
        // commands read them without complaint.
        EXPECT_EQ(r.status, args[0] == "check" ? 1 : 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "") << args[0];
    }
    EXPECT_EQ(read("D.PAK").size(), 2u * 441);  // a sparse pack's cards are all alike
    // One line of 16 MiB with no break must be held whole while it is read, unlike the records of
    // a pack, so here the limit is reached.
    write("LINE.txt", std::string(16 << 20, 'a'));
    const Outcome r = run({"import", "-o", "OUT.PAK", "LINE.txt"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "versekit-pack: LINE.txt: out of memory\n");
    // Running out of memory is treated like other failures: no output and no temporary file.
    EXPECT_FALSE(exists("OUT.PAK"));
    EXPECT_EQ(hiddenFiles(dir_), std::vector<std::string>{});
}

// What a history costs goes with its lines and cards, not with its card numbers: 2,000
// packs each graded at card 65,535 once took half a gigabyte.
TEST_F(PackToolTest, AHistoryOfCardsFarIntoManyPacksTakesTheMemoryOfItsLines) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    memoryLimit_ = rlim_t{64} << 20;
    write("S.PAK", buildRecord("JOHN 3:16", {"For God so loved the world", "", "", "", "", ""}));
    std::string history = std::string(kHistoryHeader) + "\n";
    for (int i = 0; i < 2000; ++i) {
        GradeEvent e;
        e.time = *parseUtcTimestamp("2026-12-20T12:00:00Z");
        e.pack = "/p/PACK" + std::to_string(i) + ".PAK";
        e.card = 65535;
        e.fingerprint = static_cast<std::uint64_t>(i);
        e.reference = "JOHN 3:16";
        e.grade = Grade::Correct;
        history += historyLine(e);
    }
    write("H.TSV", history);
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"stats", "--history", "H.TSV", "S.PAK"},
             {"due", "--history", "H.TSV", "--date", "2026-12-21", "-o", "D.PAK", "S.PAK"}}) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err, "") << args[0];
    }
}

// convert and import write each card as they read it: a pack larger than their memory is
// converted both ways, and imported, in an address space the pack itself would not fit in.
TEST_F(PackToolTest, ConvertAndImportWriteAsTheyRead) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
    std::string unicode;
    std::string text;
    for (int n = 1; n <= 12000; ++n) {
        const std::string reference = "JOHN " + std::to_string(n);
        // Every hundredth card a letter past ASCII, which is read as a card.
        const std::string verse = n % 100 ? "For God so loved the world" : "caf\u00e9 cr\u00e8me";
        unicode += unicodeRecord(reference, {verse, "that he gave"});
        text += reference + "\n" + verse + "\nthat he gave\n\n";
    }
    write("U.PKU", unicode);  // 21 MB
    write("v.txt", text);
    memoryLimit_ = rlim_t{32} << 20;
    const Outcome toClassic = run({"convert", "U.PKU", "-o", "C.PAK"});
    ASSERT_EQ(toClassic.status, 0) << toClassic.err;
    EXPECT_EQ(read("C.PAK").size(), 12000u * 441);
    const Outcome back = run({"convert", "C.PAK", "-o", "BACK.PKU"});
    ASSERT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(back.err,
              "versekit-pack: BACK.PKU: warning: 12000 cards; the drill loads only the first 120 "
              "(split helps)\n");
    EXPECT_TRUE(read("BACK.PKU") == unicode);
    const Outcome imported = run({"import", "--keep-lines", "-o", "I.PKU", "v.txt"});
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_TRUE(read("I.PKU") == unicode);
    // A pack whose name does not tell its kind is read twice, for its shape and its cards.
    fs::rename(dir_ / "U.PKU", dir_ / "pack.bin");
    EXPECT_EQ(run({"check", "pack.bin"}).out,
              "pack.bin: card 121: warning: the drill loads only the first 120 cards\n"
              "pack.bin: 12000 cards, no faults\n");
    const Outcome unnamed = run({"convert", "pack.bin", "-o", "C2.PAK"});
    ASSERT_EQ(unnamed.status, 0) << unnamed.err;
    EXPECT_TRUE(read("C2.PAK") == read("C.PAK"));
}

// A refusal found late leaves the output as it was, though much was written before it.
TEST_F(PackToolTest, ACardRefusedLateLeavesTheOutputAsItWas) {
    std::string unicode;
    std::string text;
    for (int n = 1; n <= 3000; ++n) {
        unicode += unicodeRecord("R " + std::to_string(n), {n == 2900 ? "\ud55c" : "x"});
        text += "R " + std::to_string(n) + "\n" + (n == 2900 ? "\x07" : "x") + "\n\n";
    }
    write("U.PKU", unicode);
    write("v.txt", text);
    for (const std::string out : {"OUT.PAK", "OUT.PKU"}) write(out, "old");
    const Outcome converted = run({"convert", "--force", "U.PKU", "-o", "OUT.PAK"});
    EXPECT_EQ(converted.status, 1);
    EXPECT_EQ(converted.err,
              "versekit-pack: U.PKU: card 2900, verse line 1, column 1: character U+D55C cannot be "
              "stored in a classic pack (a .PKU pack holds it)\n"
              "versekit-pack: 1 card refused; nothing written (--keep-going writes the others)\n");
    const Outcome imported = run({"import", "--force", "-o", "OUT.PKU", "v.txt"});
    EXPECT_EQ(imported.status, 1);
    EXPECT_EQ(imported.err.substr(0, imported.err.find('\n')),
              "versekit-pack: v.txt:8699:1: character U+0007 cannot be stored in a pack");
    // A classic card that a Unicode pack cannot hold stops the conversion where it stands.
    std::string classic(3000 * 441, ' ');
    for (int n = 0; n < 3000; ++n)
        classic.replace(static_cast<std::size_t>(n) * 441, 441,
                        record("R", {n == 2899 ? "a\\b" : "x"}));
    write("C.PAK", classic);
    const Outcome toUnicode = run({"convert", "--force", "C.PAK", "-o", "OUT.PKU"});
    EXPECT_EQ(toUnicode.status, 1);
    EXPECT_EQ(toUnicode.err,
              "versekit-pack: OUT.PKU: card 2900: \"\\\" cannot be stored in a pack\n");
    EXPECT_TRUE(read("OUT.PAK") == "old");
    EXPECT_TRUE(read("OUT.PKU") == "old");
    EXPECT_EQ(hiddenFiles(dir_), std::vector<std::string>{});
    // Appended to a pack that is no whole number of records, the import says so last.
    write("P.PAK", record("A") + "tail");
    const Outcome appended = run({"import", "--append", "-o", "P.PAK", "v.txt"});
    EXPECT_EQ(appended.status, 1);
    EXPECT_EQ(appended.err.substr(appended.err.rfind("versekit-pack:")),
              "versekit-pack: 1 card refused; nothing written (--keep-going writes the others)\n");
    const Outcome partial = run({"import", "--append", "--keep-going", "-o", "P.PAK", "v.txt"});
    EXPECT_EQ(partial.err.substr(partial.err.rfind("versekit-pack:")),
              "versekit-pack: P.PAK: not a whole number of records; mend it with repair first\n");
    EXPECT_EQ(read("P.PAK"), record("A") + "tail");
}

const std::string kKjv = "engKJV2006eb.conf";
const std::string kWeb = "engWEB2015eb.conf";

// Splits into lines without their newlines. A last line without one still counts, and an empty
// text gives no lines.
std::vector<std::string> exportedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// References come out as the Bible abbreviates its books, in capitals: "Jn" and "John" both become
// JOHN, "1 Cor" becomes 1COR. The name after --bible may be in small letters.
TEST_F(PackToolTest, VersesFromAnInstalledBible) {
    environment_ = {"SWORD_PATH=" + bibleFolder({kKjv, kWeb})};
    Outcome made =
        run({"verses", "--bible", "KJV", "John 3:16; Rom 6:23; Ps 119:105", "-o", "MEMORY.PAK"});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(run({"list", "MEMORY.PAK"}).out, "1\tJOHN 3:16\n2\tROM 6:23\n3\tPS 119:105\n");
    Outcome kjv = run({"export", "-f", "tsv", "MEMORY.PAK"});
    EXPECT_EQ(exportedLines(kjv.out)[0],
              "JOHN 3:16\tFor God so loved the world, that he gave his only begotten Son, that "
              "whosoever believeth in him should not perish, but have everlasting life.");
    Outcome web = run({"verses", "--bible", "web", "Jn 3:16; 1 Cor 13:4-7"});
    ASSERT_EQ(web.status, 0) << web.err;
    write("WEB.PAK", web.out);
    const auto lines = exportedLines(run({"export", "-f", "tsv", "WEB.PAK"}).out);
    // The second reference is a range of four verses and still makes one card, so two lines are
    // expected.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              "JOHN 3:16\tFor God so loved the world, that he gave his only born Son, that "
              "whoever believes in him should not perish, but have eternal life.");
    EXPECT_EQ(lines[1].rfind("1COR 13:4-7\tLove is patient and is kind. Love doesn't envy.", 0), 0u)
        << lines[1];
}

const std::string kSpanish = "spaRV1909eb.conf";

// Debian's Spanish Bible has letters code page 437 lacks: a Unicode pack keeps them.
TEST_F(PackToolTest, VersesIntoAUnicodePackKeepEveryLetter) {
    environment_ = {"SWORD_PATH=" + bibleFolder({kSpanish})};
    // No --bible is needed while only one Bible is installed. "Salmos" is understood through the
    // Spanish book names and written in its short form SAL.
    ASSERT_EQ(run({"verses", "Salmos 23:1", "-o", "S.PKU"}).status, 0);
    EXPECT_EQ(read("S.PKU"),
              unicodeRecord("SAL 23:1", {"Salmo de David. JEHOVÁ es mi pastor; nada me faltará."}));
    // The same verse for a classic pack is refused because of the Á in JEHOVÁ.
    EXPECT_EQ(run({"verses", "Salmos 23:1", "-o", "S.PAK"}).status, 1);
}

// The references and texts of the three Bibles Debian has, one case a row: what versekit-pack
// says (the start of its standard error, or of each card as tsv) and its exit status.
TEST_F(PackToolTest, ReferencesInTheInstalledBibles) {
    environment_ = {"SWORD_PATH=" + bibleFolder({kKjv, kWeb, kSpanish})};
    write("long.txt", "John 3:16; " + std::string(1000000, 'x') + "\n");
    write("none.txt", "# only a comment\n\n");
    write("refs.txt", "# for April\nPs 23:1\n\nMatt 5:3  # blessed\n  Nowhere 9:9\n");
    const std::string e = "versekit-pack: argument 1, column ";
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> said;  // error lines, or the cards when it is done
    } cases[] = {
        {{"KJV", "Jude 24-25; 3 John 4; Philemon 6; Obadiah 3; 2 John 5"},
         0,
         {"JUDE 1:24-25\tNow unto him that is able to keep you from falling",
          "3JOHN 1:4\tI have no greater joy", "PHLM 1:6\tThat the communication of thy faith",
          "OBAD 1:3\tThe pride of thine heart", "2JOHN 1:5\tAnd now I beseech thee"}},
        {{"KJV", "3:16"}, 1, {e + "1: 3:16: reference without a book (as in John 3:16)"}},
        {{"KJV", "John 3:17-16; John 3:16-"},
         1,
         {e + "1: John 3:17-16: the range ends before it starts",
          e + "15: John 3:16-: the range has no end"}},
        {{"KJV", "John 4294967297:1, John 3:4294967312"},
         1,
         {e + "1: John 4294967297:1: no chapter 4294967297 in John (it has 21)",
          e + "20: John 3:4294967312: no verse 4294967312 in John 3 (it has 36)"}},
        {{"KJV", "John 3:16" + std::string(2100, '0')},
         1,
         {e + "1: John 3:160000000000000000000000000000000...: reference longer than 100"}},
        {{"KJV", std::string(5000, 'J')}, 1, {e + "1: JJJJ"}},
        {{"KJV", "-r", "long.txt"}, 1, {"versekit-pack: long.txt:1:12: xxxx"}},
        {{"KJV", "-r", "refs.txt"}, 1, {"versekit-pack: refs.txt:5:3: Nowhere 9:9: not a book"}},
        {{"KJV", "Esth 8:9; Hezekiah 1:1; John 3:16"},
         1,
         {e + "1: Esth 8:9: verse longer than six lines of 70 characters",
          e + "11: Hezekiah 1:1: not a book this Bible knows",
          "versekit-pack: 2 references refused; nothing written (--keep-going writes the others)"}},
        {{"KJV", "--keep-going", "Hezekiah 1:1; John 11:35"},
         1,
         {e + "1: Hezekiah 1:1: not a book", "JOHN 11:35\tJesus wept."}},
        {{"KJV", ""}, 1, {"versekit-pack: no references, so no cards to make"}},
        {{"KJV", "-r", "none.txt"}, 1, {"versekit-pack: none.txt: no references, so no cards"}},
        {{"KJV", "Ps 23:1-6"},
         1,
         {e + "1: Ps 23:1-6: verse longer than six lines of 70 characters "
              "(--split makes several cards)"}},
        {{"KJV", "--split", "Ps 23"},
         0,
         {"PS 23:1-4\tThe LORD is my shepherd; I shall not want. He maketh me",
          "PS 23:5-6\tThou preparest a table before me"}},
        {{"KJV", "--split", "Esth 8:8-9"},
         1,
         {e + "1: ESTH 8:9: verse longer than six lines of 70 characters"}},
        {{"WEB", "Rev 22:21"},
         0,
         {"REV 22:21\tThe grace of the Lord Jesus Christ be with all the saints. Amen."}},
        {{"WEB", "Acts 8:37; Rom 16:27"},
         1,
         {e + "1: Acts 8:37: not in this Bible (WEB)",
          e + "12: Rom 16:27: not in this Bible (WEB)"}},
        {{"RV1909", "Juan 14:6; Mark 10:27"},
         0,
         {"JUAN 14:6\tJesús le dice: Yo soy el camino, y la verdad, y la vida: nadie viene al "
          "Padre, sino por mí.",
          "MARK 10:27\tEntonces Jesús mirándolos, dice: Para los hombres es imposible; mas "
          "para Dios, no; porque todas las cosas son posibles para Dios."}},
        // Names the Bible library does not know, read with the book table.
        {{"KJV", "FIL 4:13; Juan 3:16; 约翰福音 3:16; 1. Mose 1:1; II Timothy 3:16"},
         0,
         {"PHIL 4:13\tI can do all things through Christ", "JOHN 3:16\tFor God so loved",
          "JOHN 3:16\tFor God so loved", "GEN 1:1\tIn the beginning God",
          "2TIM 3:16\tAll scripture is given by inspiration of God"}},
        {{"RV1909", "--fold", "Иоанна 3:16; Philippians 4:13"},
         0,
         {"JUAN 3:16\tPorque de tal manera amó Dios al mundo", "PHIL 4:13\tTodo lo puedo"}},
        {{"RV1909", "Juan 3:16; Sal 23:1"},
         1,
         {e + "12: Sal 23:1: character U+00C1 cannot be stored in a classic pack (--fold writes it "
              "as A; a .PKU pack holds it)"}},
        {{"RV1909", "--fold", "Juan 3:16; Sal 23:1; 1 Corintios 13:4; Mateo 5:3; Rut 1:16"},
         0,
         {"JUAN 3:16\tPorque de tal manera amó Dios al mundo",
          "SAL 23:1\tSalmo de David. JEHOVA es mi pastor; nada me faltará.",
          "1 COR 13:4\tLa caridad es sufrida", "MAT 5:3\tBienaventurados los pobres",
          "RUT 1:16\tY Ruth respondió"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"verses", "--bible", c.args[0]};
        args.insert(args.end(), c.args.begin() + 1, c.args.end());
        args.insert(args.end(), {"-o", "V.PAK"});
        const std::string shownCase = c.args[0] + " " + c.args.back().substr(0, 40);
        fs::remove(dir_ / "V.PAK");
        const Outcome r = run(args);
        EXPECT_EQ(r.status, c.status) << shownCase << ": " << r.err;
        std::vector<std::string> said = exportedLines(
            r.err + (exists("V.PAK") ? run({"export", "-f", "tsv", "V.PAK"}).out : ""));
        // The closing count of refusals is shown by one case only.
        const std::string summary = "refused; nothing written";
        if (c.said.back().find(summary) == std::string::npos)
            std::erase_if(said, [&](const std::string& l) { return l.find(summary) != l.npos; });
        if (said.size() != c.said.size()) {
            ADD_FAILURE() << shownCase << ": " << r.err;
            continue;
        }
        for (std::size_t k = 0; k < said.size(); ++k)
            EXPECT_EQ(said[k].substr(0, c.said[k].size()), c.said[k]) << shownCase;
        if (c.status == 1 && c.args[1] != "--keep-going") {
            EXPECT_FALSE(exists("V.PAK")) << shownCase;
        }
    }
}

// What `verses` writes for each book, in English and in the Spanish Bible's own names, is a
// name of the book table, so that the typed check reads it as the same book as any other name
// of it.
TEST_F(PackToolTest, EveryBookVersesNamesIsOneTheBookTableKnows) {
    environment_ = {"SWORD_PATH=" + bibleFolder({kKjv, kSpanish})};
    std::string english;
    for (int book = 1; book <= kBibleBookCount; ++book)
        english += std::string(bibleBookId(book)) + " 1:1; ";
    const std::string spanish =
        "Génesis 1:1; Éxodo 1:1; Levítico 1:1; Números 1:1; Deuteronomio 1:1; Josué 1:1; "
        "Jueces 1:1; Rut 1:1; 1 Samuel 1:1; 2 Samuel 1:1; 1 Reyes 1:1; 2 Reyes 1:1; "
        "1 Crónicas 1:1; 2 Crónicas 1:1; Esdras 1:1; Nehemías 1:1; Ester 1:1; Job 1:1; "
        "Salmos 1:1; Proverbios 1:1; Eclesiastés 1:1; Cantares 1:1; Isaías 1:1; Jeremías 1:1; "
        "Lamentaciones 1:1; Ezequiel 1:1; Daniel 1:1; Oseas 1:1; Joel 1:1; Amós 1:1; Abdías 1:1; "
        "Jonás 1:1; Miqueas 1:1; Nahúm 1:1; Habacuc 1:1; Sofonías 1:1; Hageo 1:1; Zacarías 1:1; "
        "Malaquías 1:1; Mateo 1:1; Marcos 1:1; Lucas 1:1; Juan 1:1; Hechos 1:1; Romanos 1:1; "
        "1 Corintios 1:1; 2 Corintios 1:1; Gálatas 1:1; Efesios 1:1; Filipenses 1:1; "
        "Colosenses 1:1; 1 Tesalonicenses 1:1; 2 Tesalonicenses 1:1; 1 Timoteo 1:1; "
        "2 Timoteo 1:1; Tito 1:1; Filemón 1:1; Hebreos 1:1; Santiago 1:1; 1 Pedro 1:1; "
        "2 Pedro 1:1; 1 Juan 1:1; 2 Juan 1:1; 3 Juan 1:1; Judas 1:1; Apocalipsis 1:1";
    for (const auto& [bible, references] :
         {std::pair{"KJV", english}, std::pair{"RV1909", spanish}}) {
        fs::remove(dir_ / "B.PKU");
        const Outcome made = run({"verses", "--bible", bible, references, "-o", "B.PKU"});
        ASSERT_EQ(made.status, 0) << made.err;
        const std::vector<std::string> listed = exportedLines(run({"list", "B.PKU"}).out);
        ASSERT_EQ(listed.size(), static_cast<std::size_t>(kBibleBookCount)) << bible;
        for (int book = 1; book <= kBibleBookCount; ++book) {
            const std::string reference = listed[book - 1].substr(listed[book - 1].find('\t') + 1);
            const std::optional<BookReference> read = bookReference(reference);
            EXPECT_EQ(read ? read->book : 0, book) << bible << ": " << reference;
        }
    }
}

TEST_F(PackToolTest, WhichBibleIsUsed) {
    // The setting changes three times in this test: two Bibles, one, then none. Each run takes the
    // list as it stands when it starts.
    environment_ = {"SWORD_PATH=" + bibleFolder({kKjv, kWeb})};
    Outcome listed = run({"bibles"});
    EXPECT_EQ(listed.out,
              "KJV\tengKJV2006eb\ten\tKing James Version\n"
              "WEB\tengWEB2015eb\ten\tWorld English Bible with Deuterocanon\n");
    // With two Bibles and no choice the program does not pick one; it fails and lists them.
    Outcome several = run({"verses", "John 3:16"});
    EXPECT_EQ(several.status, 1);
    EXPECT_NE(several.err.find("choose one with --bible"), std::string::npos) << several.err;
    EXPECT_NE(several.err.find("engWEB2015eb"), std::string::npos);

    environment_ = {"SWORD_PATH=" + bibleFolder({kKjv})};
    // --keep-case writes "Ps" where the default would write PS.
    Outcome only = run({"verses", "--keep-case", "Ps 23:1"});
    ASSERT_EQ(only.status, 0) << only.err;
    write("PS.PAK", only.out);
    // The psalm's title is a heading, not part of the verse.
    EXPECT_EQ(run({"export", "-f", "tsv", "PS.PAK"}).out,
              "Ps 23:1\tThe LORD is my shepherd; I shall not want.\n");

    environment_ = {"SWORD_PATH=" + bibleFolder({})};
    // With no Bible at all the message must help: it names the Debian package to install.
    Outcome none = run({"verses", "John 3:16"});
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.err.find("sword-text-kjv"), std::string::npos) << none.err;
    Outcome noBibles = run({"bibles"});
    EXPECT_EQ(noBibles.status, 1);
    EXPECT_EQ(noBibles.out, "");
    EXPECT_EQ(noBibles.err.rfind("versekit-pack: no Bible text is installed; Debian packages them "
                                 "as sword-text-kjv",
                                 0),
              0u)
        << noBibles.err;
    EXPECT_NE(noBibles.err.find("sword-text-sparv"), std::string::npos);
}

// ---- spaced review

class ReviewTest : public PackToolTest {
  protected:
    // Pack A: three cards; pack B: A's first card again and one of its own.
    void SetUp() override {
        // The base class makes the folder first; the packs below are written into it.
        PackToolTest::SetUp();
        write("A.PAK", a1 + a2 + a3);
        write("B.PAK", a1 + b2);
    }
    // One line of history for a card, graded at 20:30 UTC on the given day. The child runs with
    // TZ=UTC, so its local day is the same. The pack named is none of the test's packs, so the
    // grade reaches its card through the fingerprint of the record's bytes.
    static std::string grade(const std::string& record, const std::string& day, bool correct,
                             GradeKind kind = GradeKind::Drill,
                             Direction direction = Direction::ReferenceToVerse) {
        GradeEvent e;
        e.time = *parseUtcTimestamp(day + "T20:30:00Z");
        e.pack = "/elsewhere/DUE.PAK";  // grades of a due pack count for the cards' own packs
        e.card = 1;
        e.fingerprint = cardFingerprint(record);
        e.reference = record.substr(0, 5);
        e.direction = direction;
        e.kind = kind;
        e.grade = correct ? Grade::Correct : Grade::Missed;
        return historyLine(e);
    }
    // a1 due since 12-12, a2 due on 12-22, a3 due since 12-19, b2 never asked.
    std::string history() const {
        // The torn line is the third of the file, where the warnings must point. A right first
        // answer puts a card off for two days, from 12-10 to 12-12; a miss brings it back the next
        // day. The last grade, of 12-25, lies after the dates the tests ask about and must not
        // count for them.
        return std::string(kHistoryHeader) + "\n" + grade(a1, "2026-12-10", true) +
               "this line was torn\n" + grade(a2, "2026-12-20", true) +
               grade(a3, "2026-12-18", false) + grade(a3, "2026-12-25", true);
    }
    const std::string a1 = record("JOHN 3:16", {"For God so loved the world"});
    const std::string a2 = record("ROMANS 6:23", {"For the wages of sin is death"});
    const std::string a3 = record("PSALM 23:1", {"The LORD is my shepherd"});
    const std::string b2 = record("MICAH 6:8", {"He hath shewed thee, O man"});
};

TEST_F(ReviewTest, TheDuePackHoldsTheCardsDueInPackOrder) {
    write("H.TSV", history());
    // The two packs hold five records but four cards, since a1 is in both and counts once. On
    // 12-21 only a2, due the day after, is left out.
    Outcome r = run({"due", "A.PAK", "B.PAK", "--date", "2026-12-21", "--history", "H.TSV"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 of 4 cards due\n");
    EXPECT_EQ(r.err, "versekit-pack: H.TSV:3: damaged history line skipped\n");
    EXPECT_EQ(read("DUE.PAK"), a1 + a3 + b2);

    // The same command again finds the DUE.PAK it has just written and must not replace it
    // unasked.
    r = run({"due", "A.PAK", "B.PAK", "--date", "2026-12-21", "--history", "H.TSV"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("DUE.PAK: exists; use --force"), std::string::npos) << r.err;

    // a1 is nine days late, a3 two, and b2 is new, so b2 is the one left out by the limit.
    r = run({"due", "A.PAK", "B.PAK", "--date", "2026-12-21", "--history", "H.TSV", "--max", "2",
             "-o", "TWO.PAK"});
    EXPECT_EQ(r.out, "3 of 4 cards due, 2 written\n");
    EXPECT_EQ(read("TWO.PAK"), a1 + a3);  // the most overdue, still in pack order

    r = run({"due", "A.PAK", "--date", "2026-12-22", "--history", "H.TSV", "--direction",
             "verse-to-ref", "-o", "BACK.PAK"});
    EXPECT_EQ(r.out, "3 of 3 cards due\n");  // never drilled that way
}

// DUE.PAK is a classic pack: a card of a Unicode pack that goes there is converted, and the
// grades it is given there do not count for its own pack. Without -o, due says so.
TEST_F(ReviewTest, WithoutOutputTheCardsOfAUnicodePackPointToDuePku) {
    const std::string spanish = unicodeRecord("Salmo 23:1", {"JEHOVÁ es mi pastor"});
    write("S.PKU", spanish);
    write("H.TSV", std::string(kHistoryHeader) + "\n");
    // The part common to the four runs. They differ in --fold and -o alone, so those decide what
    // is refused and what is warned about.
    const std::vector<std::string> due = {"due",        "S.PKU",     "--date",
                                          "2026-12-21", "--history", "H.TSV"};
    // Puts the common arguments in front of the extra ones and leaves the original list as it is.
    auto with = [&due](std::vector<std::string> more) {
        more.insert(more.begin(), due.begin(), due.end());
        return more;
    };
    Outcome r = run(due);
    EXPECT_EQ(r.status, 1);
    // Takes the last message only; the refusal of the card itself comes before it.
    EXPECT_EQ(r.err.substr(r.err.rfind("versekit-pack: ")),
              "versekit-pack: 1 card refused; nothing written (-o DUE.PKU holds them)\n");
    r = run(with({"--fold"}));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 of 1 cards due\n");
    EXPECT_EQ(r.err,
              "versekit-pack: DUE.PAK: warning: 1 card of Unicode packs converted; their grades "
              "here will not count for those packs (-o DUE.PKU keeps them)\n");
    EXPECT_EQ(read("DUE.PAK"), record("Salmo 23:1", {"JEHOVA es mi pastor"}));
    // A Unicode pack holds the card as it is: no conversion, no warning, the same bytes.
    r = run(with({"-o", "DUE.PKU"}));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read("DUE.PKU"), spanish);
    r = run(with({"--fold", "-o", "MINE.PAK"}));  // a classic pack asked for by name
    EXPECT_EQ(r.err, "");
}

// a1 is due from 12-12, and the question is for 12-11. With no card to write, the DUE.PAK already
// there is no obstacle and must stay untouched, without --force.
TEST_F(ReviewTest, NoneDueWritesNothingAndAnExistingOutputIsNoConflict) {
    write("H.TSV", history());
    write("DUE.PAK", b2);
    write("C.PAK", a1);
    const Outcome zero = run({"due", "C.PAK", "--date", "2026-12-11", "--history", "H.TSV"});
    EXPECT_EQ(zero.status, 0);
    EXPECT_EQ(zero.out, "0 of 1 cards due\n");
    EXPECT_EQ(read("DUE.PAK"), b2);
}

TEST_F(ReviewTest, TheProgramsOwnHistoryIsReadByDefault) {
    EXPECT_EQ(run({"due", "A.PAK", "--date", "2026-12-21"}).out, "3 of 3 cards due\n");
    fs::create_directories(dir_ / "state" / "versekit");
    write("state/versekit/history.tsv", history());
    const Outcome r = run({"due", "A.PAK", "--date", "2026-12-21", "-o", "MINE.PAK"});
    EXPECT_EQ(r.out, "2 of 3 cards due\n");
    EXPECT_NE(r.err.find("state/versekit/history.tsv:3: damaged history line skipped"),
              std::string::npos)
        << r.err;
    const Outcome missing = run({"due", "A.PAK", "--history", "NOWHERE.TSV"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("NOWHERE.TSV"), std::string::npos);
    // Only as the program writes it: a pipe there would hold the reading up for ever.
    const fs::path kept = dir_ / "state" / "versekit" / "history.tsv";
    fs::remove(kept);
    ASSERT_EQ(::mkfifo(kept.c_str(), 0600), 0);
    const Outcome pipe = run({"stats", "A.PAK"});
    EXPECT_EQ(pipe.status, 1);
    EXPECT_EQ(pipe.err, "versekit-pack: " + kept.string() + ": not a regular file\n");
    EXPECT_EQ(run({"due", "A.PAK", "--date", "2026-02-30"}).status, 2);
    EXPECT_EQ(run({"due", "A.PAK", "--max", "0"}).status, 2);
}

// The history (out of time order) from its file, from standard input and from a pipe that
// names it: one reading of each gives what a file's two readings give.
TEST_F(ReviewTest, AHistoryFromStandardInputOrAPipeReadsAsItsFile) {
    write("H.TSV", history());
    const std::vector<std::string> stats = {"stats",      "A.PAK",   "B.PAK",    "--date",
                                            "2026-12-21", "--cards", "--history"};
    auto statsOf = [&](const std::string& history, const std::string& input) {
        std::vector<std::string> args = stats;
        args.push_back(history);
        return run(args, input);
    };
    const Outcome file = statsOf("H.TSV", "");
    EXPECT_EQ(file.status, 0) << file.err;
    EXPECT_NE(file.out.find("\nJOHN 3:16       1/1"), std::string::npos) << file.out;
    for (const char* stream : {"-", "/dev/stdin"}) {
        const Outcome r = statsOf(stream, history());
        EXPECT_EQ(r.out, file.out) << stream;
        EXPECT_EQ(r.err,
                  std::string("versekit-pack: ") + stream + ":3: damaged history line skipped\n")
            << stream;
    }
}

// The summary, each card under either schedule (FSRS's predicted recall today and stability
// in days, or the boxes), the reviews of the next 30 days, the last 30 days and the calendar of
// the last year, every row within 80 columns.
TEST_F(ReviewTest, StatsShowEachCardTheComingDaysAndTheLastYear) {
    write("H.TSV", history() + grade(a1, "2026-12-20", false, GradeKind::Drill,
                                     Direction::VerseToReference));
    environment_ = {"LC_ALL=C"};
    const struct {
        const char* schedule;
        std::string john, romans, micah, forecast;
    } cases[] = {
        {"leitner", "JOHN 3:16       1/1        1/0        2/1   2026-12-20  now",
         "ROMANS 6:23     1/1        0/0        2/1   2026-12-20  2026-12-22",
         "MICAH 6:8       0/0        0/0        1/1   -           new",
         "Reviews in the next 30 days if every answer is right ("},
        // JOHN 3:16 recalled 11 days ago (S 2.3 days) and missed yesterday the other way
        // (S 0.2): both now at 77 %, FSRS-6's curve falling slowly past S; ROMANS 6:23
        // recalled yesterday, at 95 % today and due in 2 days (2.3 rounded).
        {"fsrs", "JOHN 3:16       1/1      77%   2.3  1/0      77%   0.2  2026-12-20  now",
         "ROMANS 6:23     1/1      95%   2.3  0/0        -     -  2026-12-20  2026-12-22",
         "MICAH 6:8       0/0        -     -  0/0        -     -  -           new",
         "Reviews expected in the next 30 days, by predicted recall ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schedule);
        const Outcome r = run({"stats", "A.PAK", "B.PAK", "--date", "2026-12-21", "--history",
                               "H.TSV", "--cards", "--schedule", c.schedule});
        EXPECT_EQ(r.status, 0) << r.err;
        auto rowOf = [&](const std::string& start) {
            const std::size_t at = r.out.find("\n" + start);
            return at == std::string::npos
                       ? std::string()
                       : r.out.substr(at + 1, r.out.find('\n', at + 1) - at - 1);
        };
        EXPECT_EQ(rowOf("JOHN 3:16"), c.john);
        EXPECT_EQ(rowOf("ROMANS 6:23"), c.romans);
        EXPECT_EQ(rowOf("MICAH 6:8"), c.micah);
        EXPECT_EQ(rowOf("2026-12-20").substr(0, 12), "2026-12-20  ");
        EXPECT_NE(rowOf("2026-12-20").find("#"), std::string::npos) << r.out;
        EXPECT_NE(rowOf("2026-12-20").find("    2  50%"), std::string::npos) << r.out;
        EXPECT_EQ(rowOf("2026-12-21"), "2026-12-21  ");
        EXPECT_EQ(rowOf("2026-12-25"), "");  // after the day asked for
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

        // The summary comes first, naming the schedule.
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "As on 2026-12-21: 4 cards in 2 packs");
        EXPECT_EQ(
            rowOf("Schedule: ")
                .find(c.schedule == std::string("fsrs") ? "Schedule: FSRS-6 at retention 0.90, the "
                                                          "default parameters"
                                                        : "Schedule: Leitner's boxes"),
            0u)
            << r.out;
        EXPECT_EQ(rowOf("ref to verse").substr(0, 24), "ref to verse           2") << r.out;
        EXPECT_NE(rowOf("A.PAK").find("      3      0      3      4     50%"), std::string::npos)
            << r.out;
        // Thirty days from today, six to a row: today's five directions due (JOHN 3:16 and
        // PSALM 23:1 both ways, ROMANS 6:23 the way it was never graded).
        EXPECT_EQ(rowOf(c.forecast).empty(), false) << r.out;
        EXPECT_EQ(rowOf("12-21 ").substr(0, 13), "12-21     5  ") << r.out;
        EXPECT_EQ(rowOf("01-14 ").size(), 76u) << r.out;  // the last row's six days
        // The calendar: 53 weeks of columns, today a Monday alone in the last; the grades of
        // Thursday 12-10, Friday 12-18 and Sunday 12-20 (twice, the most).
        EXPECT_EQ(rowOf("Days with grades"),
                  "Days with grades in the last year (3 days, 4 grades):");
        EXPECT_EQ(rowOf("Mon "), "Mon " + std::string(53, '.'));
        EXPECT_EQ(rowOf("Sun "), "Sun " + std::string(51, '.') + "#");
        EXPECT_EQ(rowOf("Fri "), "Fri " + std::string(51, '.') + "+");
        // The months over their first week: December's, begun before the year shown, gives way
        // to January's in the next column.
        const std::vector<std::string> calendar =
            linesOf(r.out.substr(r.out.find("Days with grades")));
        ASSERT_GE(calendar.size(), 10u);
        EXPECT_EQ(calendar[1].substr(0, 21), "     Jan Feb Mar  Apr") << calendar[1];
        EXPECT_EQ(calendar[5], "    " + std::string(50, '.') + "+.");  // Thursday
    }
    const Outcome brief =
        run({"stats", "A.PAK", "B.PAK", "--date", "2026-12-21", "--history", "H.TSV"});
    EXPECT_EQ(brief.out.find("REFERENCE"), std::string::npos) << brief.out;
    EXPECT_NE(brief.out.find("Grades given in the last 30 days"), std::string::npos);
}

// The review's relearning answers and its grades taken back leave the boxes as the history
// without them: due, the summary, the table and the chart, also read out of time order. FSRS
// takes a relearning answer as a review on the same day (a correct one after a miss raises the
// stability a little), and a grade taken back as never given.
TEST_F(ReviewTest, RelearningAnswersMoveOnlyFsrsAndGradesTakenBackNothing) {
    write("H.TSV", history());
    const std::string undone =
        grade(a1, "2026-12-21", true) + grade(a1, "2026-12-21", true, GradeKind::Undo);
    const std::string relearned = grade(a3, "2026-12-18", true, GradeKind::Relearn) +
                                  grade(a2, "2026-12-20", false, GradeKind::Relearn);
    write("U.TSV", history() + undone);
    write("R.TSV", history() + undone + relearned);
    for (const std::string date : {"2026-12-21", "2026-12-22"}) {
        auto with = [&](std::vector<std::string> args, const char* history) {
            args.insert(args.end(), {"--date", date, "--history", history});
            return run(args);
        };
        const std::vector<std::string> boxes = {"stats",   "A.PAK",      "B.PAK",
                                                "--cards", "--schedule", "leitner"};
        const Outcome plain = with(boxes, "H.TSV");
        EXPECT_EQ(with(boxes, "R.TSV").out, plain.out) << date;
        const std::vector<std::string> due = {"due", "A.PAK",      "B.PAK",  "-o",
                                              "-",   "--schedule", "leitner"};
        EXPECT_EQ(with(due, "R.TSV").out, with(due, "H.TSV").out) << date;

        const std::vector<std::string> memory = {"stats", "A.PAK", "B.PAK", "--cards"};
        EXPECT_EQ(with(memory, "U.TSV").out, with(memory, "H.TSV").out) << date;
        const Outcome fsrs = with(memory, "R.TSV");
        EXPECT_EQ(fsrs.status, 0) << fsrs.err;
        EXPECT_NE(fsrs.out, with(memory, "U.TSV").out) << date;
    }
    // PSALM 23:1, missed and relearned on 12-18: Again then Good the same day, a stability of
    // 0.25 days where a miss alone leaves 0.21, and a little more recall three days on.
    for (const auto& [history, row] :
         {std::pair{"U.TSV", "1/0      66%   0.2"}, std::pair{"R.TSV", "1/0      67%   0.2"}}) {
        const Outcome r =
            run({"stats", "A.PAK", "--cards", "--date", "2026-12-21", "--history", history});
        EXPECT_NE(r.out.find(std::string("\nPSALM 23:1      ") + row), std::string::npos) << r.out;
    }
}

// A card that due or convert wrote into a pack of the other kind is the card it came from:
// counted once, and its grades, given on either copy, count for both.
TEST_F(ReviewTest, ACopyInAPackOfTheOtherKindIsTheSameCard) {
    const std::string spanish = unicodeRecord("SALMO 23:1", {"Jehov\u00E1 es mi pastor,"});
    const std::string quoted = unicodeRecord("JUAN 11:35", {"Jes\u00FAs llor\u00F3 \u2019"});
    write("S.PKU", spanish + quoted);
    write("H.TSV", history());
    ASSERT_EQ(run({"due", "A.PAK", "S.PKU", "--date", "2026-12-21", "--history", "H.TSV", "-o",
                   "DUE.PKU"})
                  .status,
              0);
    ASSERT_EQ(
        run({"due", "S.PKU", "--date", "2026-12-21", "--history", "H.TSV", "-o", "DUE.PAK"}).status,
        0);
    const Outcome stats = run({"stats", "A.PAK", "S.PKU", "DUE.PKU", "DUE.PAK", "--date",
                               "2026-12-21", "--history", "H.TSV"});
    EXPECT_EQ(stats.out.substr(0, stats.out.find('\n')), "As on 2026-12-21: 5 cards in 4 packs")
        << stats.out;
    // A grade given to the copies, as a drill of DUE.PKU and DUE.PAK writes them.
    std::string graded = history();
    for (const std::string& copy : {read("DUE.PKU").substr(0, kUnicodeRecordLength),
                                    read("DUE.PAK").substr(0, kPackRecordLength)}) {
        GradeEvent e;
        e.time = *parseUtcTimestamp("2026-12-21T08:00:00Z");
        e.pack = "/elsewhere/DUE";
        e.card = 1;
        const CardIdentity identity = cardIdentity(copy);
        e.fingerprint = identity.fingerprint;
        e.reference = identity.reference;
        e.direction = Direction::ReferenceToVerse;
        e.grade = Grade::Correct;
        graded += historyLine(e);
    }
    write("H.TSV", graded);
    const Outcome due = run({"due", "A.PAK", "S.PKU", "--date", "2026-12-21", "--history", "H.TSV",
                             "--direction", "ref-to-verse", "-o", "-"});
    EXPECT_NE(due.err.find("\n2 of 5 cards due\n"), std::string::npos) << due.err;  // a3, quoted
    EXPECT_EQ(due.out, a3 + identityRecord(quoted));
}

// The conversions agree with the identity of a card: converted either way, a card is known
// as it was.
TEST_F(PackToolTest, ConvertedCardsKeepTheirIdentity) {
    const std::string classic = record("JOHN 3:16", {"For God so loved the world, caf\x82"}) +
                                record("  INDENTED", {"", "  a line with spaces  "});
    const std::string unicode =
        unicodeRecord("\u00C9XODO 20:3", {"\u201CNo tendr\u00E1s\u201D \u2014 dioses"}) +
        unicodeRecord("SALMO 23:1", {"JEHOV\u00C1 es mi pastor"});
    write("C.PAK", classic);
    write("U.PKU", unicode);
    ASSERT_EQ(run({"convert", "C.PAK", "-o", "C.PKU"}).status, 0);
    ASSERT_EQ(run({"convert", "U.PKU", "--fold", "-o", "U.PAK"}).status, 0);
    const std::string toUnicode = read("C.PKU");
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_EQ(identityRecord(toUnicode.substr(k * kUnicodeRecordLength, kUnicodeRecordLength)),
                  classic.substr(k * kPackRecordLength, kPackRecordLength));
    // The first card converts exactly; the second only folded (Á as A), and is a card of its own.
    const std::string toClassic = read("U.PAK");
    EXPECT_EQ(identityRecord(unicode.substr(0, kUnicodeRecordLength)),
              toClassic.substr(0, kPackRecordLength));
    EXPECT_EQ(identityRecord(unicode.substr(kUnicodeRecordLength)),
              unicode.substr(kUnicodeRecordLength));
}

TEST_F(ReviewTest, NewCardsADayCountThoseBegunThatDay) {
    write("N.PAK", a1 + a2 + a3);
    write("H.TSV", std::string(kHistoryHeader) + "\n");
    // With an empty history all cards are new, so --new alone decides how many are due. They are
    // taken in pack order, and 0 leaves an empty output with status 0.
    const struct {
        std::vector<std::string> options;
        const char* said;
        std::string written;
    } cases[] = {
        {{}, "3 of 3 cards due\n", a1 + a2 + a3},
        {{"--new", "2"}, "2 of 3 cards due\n", a1 + a2},
        {{"--new", "all"}, "3 of 3 cards due\n", a1 + a2 + a3},
        {{"--new", "0"}, "0 of 3 cards due\n", ""},
    };
    for (const auto& c : cases) {
        // The pack takes standard output, so the count of due cards comes on standard error.
        std::vector<std::string> args = {"due", "N.PAK", "--history", "H.TSV", "-o", "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.said);
        EXPECT_EQ(r.out, c.written);
    }
    // a2 begun today (and now not due): one of two left for the day.
    write("H.TSV", std::string(kHistoryHeader) + "\n" + grade(a2, "2026-12-21", true));
    Outcome r = run(
        {"due", "N.PAK", "--history", "H.TSV", "--date", "2026-12-21", "--new", "2", "-o", "-"});
    EXPECT_EQ(r.err, "1 of 3 cards due\n");
    EXPECT_EQ(r.out, a1);
    // A day later the allowance is two again. a2, answered right on 12-21, is not due before
    // 12-23, so both places go to the other new cards.
    r = run(
        {"due", "N.PAK", "--history", "H.TSV", "--date", "2026-12-22", "--new", "2", "-o", "-"});
    EXPECT_EQ(r.out, a1 + a3);
    for (const char* wrong : {"-1", "two", "", "1e2"})
        EXPECT_EQ(run({"due", "N.PAK", "--new", wrong}).status, 2) << wrong;
    EXPECT_EQ(run({"stats", "N.PAK", "--new", "x"}).status, 2);
}

// stats counts with the new cards a day it is given, and says so.
TEST_F(ReviewTest, StatsSayTheNewCardsADayTheyCountWith) {
    write("H.TSV", std::string(kHistoryHeader) + "\n" + grade(a1, "2026-12-21", true));
    const struct {
        std::vector<std::string> options;
        const char* said;
    } cases[] = {
        {{}, "3 never graded, 3 of them to begin today (10 a day, 1 begun today)"},
        {{"--new", "3"}, "3 never graded, 2 of them to begin today (3 a day, 1 begun today)"},
        {{"--new=2"}, "3 never graded, 1 of them to begin today (2 a day, 1 begun today)"},
        {{"--new", "1"}, "3 never graded, 0 of them to begin today (1 a day, 1 begun today)"},
        {{"--new", "0"}, "3 never graded, 0 of them to begin today (0 a day, 1 begun today)"},
        {{"--new", "all"},
         "3 never graded, 3 of them to begin today (no daily limit, 1 begun today)"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"stats", "A.PAK",  "B.PAK",     "--history",
                                         "H.TSV", "--date", "2026-12-21"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\nNew cards: " + std::string(c.said) + "\n"), std::string::npos)
            << r.out;
    }
}

// The tutorial's instruction cards are no cards to review beside other packs, as a shell's
// *.PAK gives them: due leaves them out and stats counts without them, saying so. Named
// alone, the tutorial is a pack like any other.
TEST_F(ReviewTest, TheTutorialsInstructionCardsAreLeftOutBesideOtherPacks) {
    const std::string tutorial = samplePack("TUTORIAL.PAK");
    write("TUTORIAL.PAK", tutorial);
    write("H.TSV", std::string(kHistoryHeader) + "\n");
    Outcome r = run({"due", "A.PAK", "TUTORIAL.PAK", "--history", "H.TSV", "-o", "-"});
    EXPECT_EQ(r.err, "3 of 3 cards due\n");
    EXPECT_EQ(r.out, a1 + a2 + a3);
    r = run({"due", "TUTORIAL.PAK", "--history", "H.TSV", "-o", "-"});
    EXPECT_EQ(r.err, "5 of 5 cards due\n");
    EXPECT_EQ(r.out, tutorial);

    r = run({"stats", "A.PAK", "TUTORIAL.PAK", "--history", "H.TSV", "--cards"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).substr(16), ": 3 cards in 2 packs") << r.out;
    EXPECT_NE(r.out.find("\nTUTORIAL.PAK                            0      0      0      0       "
                         "-\nThe tutorial's 5 instruction cards are left out (name its pack "
                         "alone for them)\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("WELCOME"), std::string::npos) << r.out;
    r = run({"stats", "TUTORIAL.PAK", "--history", "H.TSV", "--cards"});
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')).substr(16), ": 5 cards in 1 pack") << r.out;
    EXPECT_NE(r.out.find("\nWELCOME 1 "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("instruction cards"), std::string::npos) << r.out;
}

// due --count: one line for a prompt, a cron job or a timer, no pack written or claimed.
TEST_F(ReviewTest, DueCountPrintsOneLineAndWritesNothing) {
    write("H.TSV", history());
    write("DUE.PAK", b2);
    const std::vector<std::string> count = {"due",        "A.PAK",     "B.PAK", "--date",
                                            "2026-12-21", "--history", "H.TSV", "--count"};
    Outcome r = run(count);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 due today\n");
    EXPECT_EQ(read("DUE.PAK"), b2);
    EXPECT_FALSE(fs::exists(dir_ / "DUE.PKU"));
    std::vector<std::string> boxes = count;
    boxes.insert(boxes.end(), {"--schedule", "leitner", "--new", "0"});
    EXPECT_EQ(run(boxes).out, "2 due today\n");
    for (const char* excluded : {"-o", "--force", "--fold"}) {
        std::vector<std::string> args = count;
        args.push_back(excluded);
        if (excluded == std::string("-o")) args.push_back("X.PAK");
        r = run(args);
        EXPECT_EQ(r.status, 2) << excluded;
        EXPECT_NE(r.err.find("excludes"), std::string::npos) << r.err;
    }
    EXPECT_FALSE(fs::exists(dir_ / "X.PAK"));
}

// --schedule and --retention, as due and stats take them.
TEST_F(ReviewTest, TheScheduleAndTheRetentionOnTheCommandLine) {
    // JOHN 3:16, recalled on 12-10 (a stability of 2.3 days): FSRS has it due after 2 days at
    // 0.90, after 8 at 0.80, after 34 at 0.70.
    write("H.TSV", std::string(kHistoryHeader) + "\n" + grade(a1, "2026-12-10", true));
    write("J.PAK", a1);
    const struct {
        std::vector<std::string> options;
        const char* date;
        const char* out;
    } taken[] = {
        {{}, "2026-12-12", "1 due today\n"},
        {{"--retention", "0.80"}, "2026-12-17", "0 due today\n"},
        {{"--retention", "0.80"}, "2026-12-18", "1 due today\n"},
        {{"--retention=0.70"}, "2026-01-12", "0 due today\n"},
        {{"--retention", ".7", "--schedule", "fsrs"}, "2027-01-13", "1 due today\n"},
        {{"--schedule", "leitner"}, "2026-12-12", "1 due today\n"},
        {{"--schedule=leitner"}, "2026-12-11", "0 due today\n"},
    };
    for (const auto& c : taken) {
        std::vector<std::string> args = {"due",   "J.PAK", "--history", "H.TSV", "--count",
                                         "--new", "0",     "--date",    c.date};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 0) << c.date << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.date;
    }
    const struct {
        std::vector<std::string> options;
        const char* error;
    } refused[] = {
        {{"--schedule", "sm2"}, "--schedule: sm2 not in {fsrs,leitner}"},
        {{"--retention", "0.5"}, "--retention takes a decimal from 0.70 to 0.99, not '0.5'"},
        {{"--retention", "95%"}, "--retention takes a decimal from 0.70 to 0.99, not '95%'"},
        {{"--retention", "1.0"}, "--retention takes a decimal from 0.70 to 0.99, not '1.0'"},
        {{"--schedule", "leitner", "--retention", "0.9"},
         "--retention is FSRS's; Leitner's boxes have none"},
    };
    for (const char* command : {"due", "stats"})
        for (const auto& c : refused) {
            std::vector<std::string> args = {command, "J.PAK", "--history", "H.TSV", "-o", "-"};
            if (command == std::string("stats")) args.resize(4);
            args.insert(args.end(), c.options.begin(), c.options.end());
            const Outcome r = run(args);
            EXPECT_EQ(r.status, 2) << command << " " << c.error;
            EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
            EXPECT_EQ(r.out, "") << command;
        }
    const Outcome stats = run(
        {"stats", "J.PAK", "--history", "H.TSV", "--date", "2026-12-12", "--retention", "0.85"});
    EXPECT_NE(stats.out.find("\nSchedule: FSRS-6 at retention 0.85, the default parameters"),
              std::string::npos)
        << stats.out;
}

// A simulated learner's answers as the program writes them.
std::string learnerHistory(const std::vector<review::fsrs::CardReviews>& cards) {
    return test::gradeHistoryText(cards, daysFromCivil(2025, 1, 1));
}

// fit learns FSRS's parameters from the user's own answers, says how much better they predict
// them, and keeps them beside the history, where due, stats and the review find them; a
// history too short to learn from is refused, and a damaged parameter file leaves the
// defaults with a word.
TEST_F(ReviewTest, FitLearnsTheParametersOfTheUsersOwnHistory) {
    const fs::path kept = dir_ / "state" / "versekit" / "fsrs-parameters.tsv";
    write("SHORT.TSV", learnerHistory(test::fsrsHistory(300, 5)));
    Outcome r = run({"fit", "--history", "SHORT.TSV"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("versekit-pack: SHORT.TSV: the history holds "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; it needs 400, and the default parameters serve until then\n"),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(kept));

    write("A.TSV", history());
    const std::vector<std::string> stats = {"stats",      "A.PAK",     "--cards", "--date",
                                            "2026-12-21", "--history", "A.TSV"};
    const Outcome defaults = run(stats);
    write("H.TSV", learnerHistory(test::fsrsHistory(3000, 5)));
    r = run({"fit", "--history", "H.TSV"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> lines = linesOf(r.out);
    ASSERT_EQ(lines.size(), 8u) << r.out;
    EXPECT_EQ(lines[0].rfind("Fitted FSRS-6 to 3,000 answers of ", 0), 0u) << r.out;
    EXPECT_EQ(lines[2], "                           LOG LOSS     RMSE");
    double lossBefore = 0, rmseBefore = 0, lossAfter = 0, rmseAfter = 0;
    ASSERT_EQ(
        std::sscanf(lines[3].c_str(), "before (the defaults) %lf %lf", &lossBefore, &rmseBefore), 2)
        << lines[3];
    ASSERT_EQ(std::sscanf(lines[4].c_str(), "after %lf %lf", &lossAfter, &rmseAfter), 2)
        << lines[4];
    EXPECT_LT(lossAfter, lossBefore);
    EXPECT_LT(rmseAfter, rmseBefore);
    EXPECT_EQ(lines[6], "Kept in " + kept.string() + ";");
    EXPECT_EQ(lines[7], "due, stats and versekit --review schedule by them from now on.");
    const review::fsrs::KeptParameters read = review::fsrs::readParameterFile(kept.string());
    ASSERT_TRUE(read.found) << read.problem;
    EXPECT_EQ(read.parameters.reviews, 3000u);
    EXPECT_NE(read.parameters.w, review::fsrs::kDefaultParameters);
    EXPECT_EQ((fs::status(kept.parent_path()).permissions() & fs::perms::all),
              fs::perms::owner_all);

    // From now on the schedule goes by them.
    const Outcome fitted = run(stats);
    EXPECT_NE(fitted.out.find("\nSchedule: FSRS-6 at retention 0.90, parameters fitted on "),
              std::string::npos)
        << fitted.out;
    EXPECT_NE(fitted.out.find(" to 3,000 reviews\n"), std::string::npos) << fitted.out;
    EXPECT_NE(fitted.out.substr(fitted.out.find("\nJOHN 3:16")),
              defaults.out.substr(defaults.out.find("\nJOHN 3:16")));
    // Fitted again to the same answers: measured against the parameters in use.
    r = run({"fit", "--history", "H.TSV"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\nbefore (parameters in use) "), std::string::npos) << r.out;

    // A damaged file: said, and the defaults serve, the exit status as ever.
    write("state/versekit/fsrs-parameters.tsv", "w\t0.5\n");
    const Outcome damaged = run(stats);
    EXPECT_EQ(damaged.status, 0);
    EXPECT_EQ(damaged.err, "versekit-pack: " + kept.string() +
                               ":1: w holds 1 numbers, not 21; the default parameters serve\n" +
                               defaults.err);
    EXPECT_EQ(damaged.out, defaults.out);
    // Not read for the boxes.
    EXPECT_EQ(run({"due", "A.PAK", "--count", "--history", "A.TSV", "--schedule", "leitner"}).err,
              defaults.err);
}

TEST_F(ReviewTest, ACorrectedCardKeepsItsGradesAndPracticeIsNoPromotion) {
    const std::string corrected = record("JOHN 3:16", {"For God so loved the world,"});
    write("C.PAK", corrected + a2);
    GradeEvent e;
    e.pack = fs::canonical(dir_ / "C.PAK").string();
    e.card = 1;
    e.fingerprint = cardFingerprint(a1);  // the card before its correction
    e.grade = Grade::Correct;
    e.reference = "JOHN 3:16";
    std::string history = std::string(kHistoryHeader) + "\n";
    for (const char* day : {"2026-12-10", "2026-12-12", "2026-12-13"}) {  // box 3 from 12-12
        e.time = *parseUtcTimestamp(std::string(day) + "T08:00:00Z");
        history += historyLine(e);
    }
    write("H.TSV", history);
    const auto due = [&](const char* date, const char* schedule) {
        return run({"due", "C.PAK", "--date", date, "--history", "H.TSV", "--direction",
                    "ref-to-verse", "--new", "0", "-o", "-", "--schedule", schedule})
            .out;
    };
    EXPECT_EQ(due("2026-12-15", "leitner"), "");
    EXPECT_EQ(due("2026-12-16", "leitner"), corrected);
    const Outcome stats = run({"stats", "C.PAK", "--date", "2026-12-16", "--history", "H.TSV",
                               "--cards", "--schedule", "leitner"});
    EXPECT_NE(stats.out.find("\nJOHN 3:16       3/3        0/0        3/1   2026-12-13  now"),
              std::string::npos)
        << stats.out;
    // Under FSRS an early answer is a review at the recall of its day, which raises the
    // stability the less the earlier it comes: Goods on 12-10, 12-12 and 12-13 give 2.3, 11.0
    // and 15.4 days, due 15 days after the last.
    EXPECT_EQ(due("2026-12-27", "fsrs"), "");
    EXPECT_EQ(due("2026-12-28", "fsrs"), corrected);
    const Outcome memory =
        run({"stats", "C.PAK", "--date", "2026-12-16", "--history", "H.TSV", "--cards"});
    EXPECT_NE(memory.out.find("\nJOHN 3:16       3/3      97%  15.4  0/0        -     -  "
                              "2026-12-13  2026-12-28"),
              std::string::npos)
        << memory.out;
}

}  // namespace
}  // namespace vk::test
