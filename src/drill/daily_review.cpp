// Today's review: the cards due of every pack in the folder, drilled as one pack.
#include "review/daily_review.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>
#include <unordered_map>

#include "drill/card_loop.h"
#include "drill/drill.h"
#include "formats/grade_history.h"
#include "platform/piece_file.h"
#include "platform/real_path.h"
#include "platform/record_file.h"
#include "platform/safe_file.h"
#include "records/card_identity.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "records/unicode_record.h"
#include "review/fsrs_parameters.h"
#include "review/history_reader.h"
#include "screen/cell_screen.h"
#include "text/cp437.h"
#include "text/unicode_text.h"

namespace vk {
namespace {

constexpr int kNoticeWidth = 74;
constexpr const char* kReviewName = "DUE TODAY";

// A card of the packs in the folder: its record as the drill reads it (441 or 1,746 bytes,
// by its pack's kind), what it is known by, and the first place it was found.
struct FolderCard {
    std::string record;
    CardIdentity identity;
    PackKind kind = PackKind::Classic;
    std::string pack;  // absolute, as the history writes it
    std::int64_t number = 0;
    std::string name;  // the pack's, as the folder lists it
};

struct FolderCards {
    std::vector<FolderCard> cards;
    std::vector<std::string> unreadable;  // "NAME: the system's reason", for the notice
    std::size_t packsRead = 0;
    std::size_t packsWithInstructions = 0;  // of the tutorial
};

// A pack is read a piece at a time, F1 and the quit signals served between the pieces.
constexpr std::size_t kPackPiece = 64 * 1024;

// Every distinct card of the packs, in the listing's order, each by the record it is known by
// (a copy in a pack of the other kind, as versekit-pack due writes it, is the same card). Of
// each pack only the cards a drill of it loads are read, its first 120, so that a pack of
// any size costs the memory of a drill. A pack that cannot be read gives no cards and is
// named.
FolderCards folderCards(App& app, const std::vector<std::string>& names) {
    FolderCards folder;
    std::vector<FolderCard>& cards = folder.cards;
    std::unordered_map<std::string, std::size_t> seen;
    const auto checkpoint = [&app] { app.ui.checkpoint(); };
    for (const std::string& name : names) {
        const PackKind kind = packKindOf(name).value_or(PackKind::Classic);
        std::string bytes;
        try {
            bytes = readFileStart(name, drillBytes(kind), kPackPiece, checkpoint);
        } catch (const SystemError& failure) {
            folder.unreadable.push_back(name + ": " + failure.what());
            continue;
        } catch (const std::bad_alloc&) {
            folder.unreadable.push_back(name + ": " + std::strerror(ENOMEM));
            continue;
        }
        const std::string pack = resolvedPath(name);
        ++folder.packsRead;
        bool instructions = false;
        std::int64_t number = 0;
        for (std::string& record : recordsOf(bytes, kind)) {
            ++number;
            const auto [at, added] = seen.try_emplace(identityRecord(record), cards.size());
            if (review::isTutorialInstruction(cardFingerprint(at->first))) instructions = true;
            // A converted copy, as versekit-pack due writes one, gives way to the card in its
            // own kind.
            if (added || takesTheCopysPlace(kind, at->first, cards[at->second].kind)) {
                CardIdentity identity = cardIdentity(record, at->first);
                FolderCard card{std::move(record), std::move(identity), kind, pack, number, name};
                if (added)
                    cards.push_back(std::move(card));
                else
                    cards[at->second] = std::move(card);
            }
        }
        folder.packsWithInstructions += instructions;
    }
    return folder;
}

// The tutorial's instruction cards are no verses to learn: among other packs (the whole
// folder, the samples copied in beside the user's own) they are not reviewed.
void leaveOutInstructions(FolderCards& folder, bool packsNamed) {
    if (review::reviewsInstructions(packsNamed, folder.packsRead, folder.packsWithInstructions))
        return;
    std::erase_if(folder.cards, [](const FolderCard& card) {
        return review::isTutorialInstruction(card.identity.fingerprint);
    });
}

// A card's texts in a review that holds a Unicode card: all of them UTF-8, each filled to
// its columns, a classic card's as a Unicode pack would show it.
CardTexts utf8TextsOf(const FolderCard& card) {
    if (card.kind == PackKind::Unicode) return cardTextsOf(PackKind::Unicode, card.record);
    const CardTexts classic = cardTextsOf(PackKind::Classic, card.record);
    CardTexts texts;
    texts.reference = fillToColumns(cp437::toUtf8(classic.reference), kReferenceWidth);
    for (int k = 0; k < kVerseLines; ++k)
        texts.lines[k] =
            kLineSeparator + fillToColumns(cp437::toUtf8(classic.lines[k].substr(1)), kVerseWidth);
    return texts;
}

// A text for the notice, in UTF-8; a long one keeps its end, where a file name is.
std::string fitted(const std::string& utf8) {
    const std::string text = unicode::validUtf8(utf8);
    if (unicode::columnWidth(text) <= kNoticeWidth) return text;
    return "..." + std::string(unicode::endWithin(text, kNoticeWidth - 3));
}

// A heading and the first few of what it names, each line fitted to the notice.
void nameSome(std::vector<std::string>& lines, std::string heading,
              const std::vector<std::string>& named) {
    constexpr std::size_t kNamed = 3;
    lines.push_back(std::move(heading));
    for (std::size_t i = 0; i < named.size() && i < kNamed; ++i) lines.push_back(fitted(named[i]));
    if (named.size() > kNamed)
        lines.push_back("AND" + numberText(static_cast<long long>(named.size() - kNamed)) + "MORE");
}

// The packs that could not be read, named before the review goes on: a pack is never left
// out without a word.
void nameUnreadable(std::vector<std::string>& lines, const std::vector<std::string>& unreadable) {
    if (unreadable.empty()) return;
    nameSome(lines,
             unreadable.size() == 1
                 ? "A MEMORY PAK CANNOT BE READ"
                 : std::to_string(unreadable.size()) + " MEMORY PAKs CANNOT BE READ",
             unreadable);
}

// The names and patterns asked for that match no pack of the folder, as they were typed.
void nameUnmatched(std::vector<std::string>& lines, const std::vector<std::string>& unmatched) {
    if (unmatched.empty()) return;
    std::vector<std::string> quoted;
    for (const std::string& word : unmatched) quoted.push_back("'" + word + "'");
    nameSome(lines,
             unmatched.size() == 1 ? "A NAME MATCHES NO MEMORY PAK IN THIS DIRECTORY"
                                   : std::to_string(unmatched.size()) +
                                         " NAMES MATCH NO MEMORY PAK IN THIS DIRECTORY",
             quoted);
}

Entry notice(App& app, std::vector<std::string> lines, Entry then = Entry::MainMenuWait) {
    app.s.notice = std::move(lines);
    app.s.afterNotice = then;
    return Entry::ReviewNotice;
}

// The schedule asked for; FSRS's parameters those fitted to the user where there are any. A
// parameter file that cannot be read leaves the defaults, and what was wrong for the notice.
review::Schedule scheduleOf(const review::DailyReviewRequest& request, std::string& problem) {
    review::Schedule schedule{.kind = request.schedule, .retention = request.retention};
    if (!schedule.fsrs() || request.parametersPath.empty()) return schedule;
    const review::fsrs::KeptParameters kept =
        review::fsrs::readParameterFile(request.parametersPath);
    problem = kept.problem;
    schedule.model = review::fsrs::Model(kept.parameters.w);
    return schedule;
}

// A parameter file that could not be read, named before the review goes on with the defaults.
void nameParameterProblem(std::vector<std::string>& lines, const std::string& problem) {
    if (problem.empty()) return;
    lines.push_back("THE FSRS PARAMETERS CANNOT BE READ: THE DEFAULTS SERVE");
    lines.push_back(fitted(problem));
}

std::string cardsText(std::size_t count) {
    return numberText(static_cast<long long>(count)) + (count == 1 ? "CARD" : "CARDS");
}

}  // namespace

Entry reviewSetUp(App& app) {
    const review::DailyReviewRequest& request = *app.review;
    SessionState& s = app.s;
    const PackDirectory folder = listPackFiles();
    if (folder.names.empty())
        return notice(app,
                      {"NO MEMORY PAKs TO REVIEW IN THIS DIRECTORY", fitted(folder.directory)});
    const review::PackChoice choice = review::choosePacks(folder.names, request.packs);
    if (choice.packs.empty()) {
        std::vector<std::string> lines;
        nameUnmatched(lines, choice.unmatched);
        lines.push_back(fitted(folder.directory));
        return notice(app, std::move(lines));
    }
    if (request.historyPath.empty())
        return notice(app, {"THE GRADE HISTORY CANNOT BE READ",
                            "neither XDG_STATE_HOME nor HOME names a folder"});
    std::string parameterProblem;
    const review::Schedule schedule = scheduleOf(request, parameterProblem);
    review::LocalDays days;
    const std::int64_t today = days(request.moment.value_or(std::time(nullptr)));
    const review::HistoryFileRead read = review::readHistoryFile(
        request.historyPath, today, [&days](std::time_t time) { return days(time); },
        {.grades = review::ReviewHistory::Grades::Left, .memoryModel = schedule.memoryModel()},
        review::HistorySource::Kept, [&app] { app.ui.checkpoint(); });
    if (!read.history)
        return notice(app, {"THE GRADE HISTORY CANNOT BE READ", fitted(request.historyPath),
                            fitted(read.failure)});

    FolderCards folderRead = folderCards(app, choice.packs);
    leaveOutInstructions(folderRead, !request.packs.empty());
    const std::vector<FolderCard>& cards = folderRead.cards;
    std::vector<review::CardHistory> histories;
    histories.reserve(cards.size());
    for (const FolderCard& card : cards)
        histories.push_back(read.history->of(card.identity, card.pack, card.number).history);
    const review::DailyReview plan = review::planDailyReview(
        histories, today, request.newCards, kCardCapacity, request.directions, schedule);
    if (plan.cards.empty()) {
        std::vector<std::string> lines = {"NOTHING IS DUE FOR REVIEW TODAY"};
        lines.push_back(plan.nextDay ? "NEXT REVIEW ON " + review::dayText(*plan.nextDay) + " FOR" +
                                           cardsText(plan.nextCards)
                                     : "NO REVIEW IS SCHEDULED YET");
        nameUnmatched(lines, choice.unmatched);
        nameUnreadable(lines, folderRead.unreadable);
        nameParameterProblem(lines, parameterProblem);
        return notice(app, std::move(lines));
    }

    s.packName = kReviewName;
    // One Unicode card makes the whole review a Unicode pack, its classic cards converted:
    // the screens show one kind of text, and the grades take each card's own record.
    const bool unicode = std::any_of(
        plan.cards.begin(), plan.cards.end(),
        [&cards](const auto& planned) { return cards[planned.card].kind == PackKind::Unicode; });
    s.packKind = unicode ? PackKind::Unicode : PackKind::Classic;
    s.cardRecord.clear();
    if (unicode) s.cardRecord.assign(kCardCapacity + 1, std::string());
    s.cardCount = static_cast<int>(plan.cards.size());
    s.cardOrigin.assign(kCardCapacity + 1, {});
    s.unseen.assign(kCardCapacity + 1, {});
    for (std::size_t i = 0; i < plan.cards.size(); ++i) {
        const int slot = static_cast<int>(i) + 1;
        const review::PlannedCard& planned = plan.cards[i];
        const FolderCard& card = cards[planned.card];
        CardTexts texts = unicode ? utf8TextsOf(card) : cardTextsOf(PackKind::Classic, card.record);
        s.cardRef[slot] = std::move(texts.reference);
        s.cardLine[slot] = std::move(texts.lines);
        if (unicode) s.cardRecord[slot] = card.record;
        s.cardOrigin[slot] = {card.pack, card.number, card.name};
        const review::CardHistory& history = histories[planned.card];
        for (const Direction d : review::kDirections)
            s.unseen[slot][static_cast<int>(d)] = !history.in(d).graded();
        // A card not due in a direction counts as known there: the drill of that direction
        // never draws it, and its remaining count is the cards due.
        s.refToVerseMark[slot] = planned.due[0] ? CardStatus::NotAsked : CardStatus::Known;
        s.verseToRefMark[slot] = planned.due[1] ? CardStatus::NotAsked : CardStatus::Known;
    }
    s.remainingCount = {static_cast<int>(plan.dueCount[0]), static_cast<int>(plan.dueCount[1])};
    s.reviewPending = {plan.dueCount[0] > 0, plan.dueCount[1] > 0};
    if (!choice.unmatched.empty() || !folderRead.unreadable.empty() || !parameterProblem.empty()) {
        std::vector<std::string> lines;
        nameUnmatched(lines, choice.unmatched);
        nameUnreadable(lines, folderRead.unreadable);
        nameParameterProblem(lines, parameterProblem);
        return notice(app, std::move(lines), Entry::ReviewNextDirection);
    }
    return reviewNextDirection(app);
}

bool showsCardPack(const SessionState& s) {
    return !s.isRetest() && !s.cardOrigin.empty();
}

void showCardPack(App& app) {
    constexpr int kPackColumns = 36;  // the row's middle and its right are the counts'
    const SessionState& s = app.s;
    if (!showsCardPack(s) || s.drawnCard >= static_cast<int>(s.cardOrigin.size())) return;
    app.ui.setColours(kBlue, kLightGrey);
    const std::string_view name =
        unicode::startWithin(s.cardOrigin[s.drawnCard].name, kPackColumns);
    app.ui.writeAt(2, 1, fillToColumns(name, kPackColumns), TextForm::Utf8);
}

Entry reviewNextDirection(App& app) {
    SessionState& s = app.s;
    const Direction mode =
        s.reviewPending[0] ? Direction::ReferenceToVerse : Direction::VerseToReference;
    s.reviewPending[static_cast<int>(mode)] = false;
    s.drillMode = mode;
    // Each direction is a drill of its own, with a score of its own, and its misses are asked
    // again within it.
    s.askedCount = 0;
    s.correctCount = 0;
    s.scorePercent = 0;
    s.relearning = {};
    app.ui.clearScreen();
    return runCards(app);
}

}  // namespace vk
