#include "drill/drill.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "drill/card_layout.h"
#include "drill/card_loop.h"
#include "drill/missed.h"
#include "drill/score.h"
#include "drill/typed_answer.h"
#include "formats/key_text.h"
#include "records/card_identity.h"
#include "records/card_text.h"
#include "records/pack_record.h"
#include "screen/panels.h"
#include "text/cp437.h"
#include "text/unicode_text.h"

namespace vk {

namespace {

constexpr int kStatusRow = 2;
constexpr int kPromptWidth = 52;
// Today's review counts on the status bar the cards it will ask again, where a drill's score
// stands; the card's pack has the columns before it.
constexpr int kAgainColumn = 38;
constexpr int kAgainWidth = 13;
// Takes back the last grade, in today's review and wherever answers are typed: no screen of
// the drill gives F2 a meaning, and no answer field takes it.
const std::string kTakeBackKey = key::functionKey(2);

// The texts of the card on screen: a pack card in a drill, a missed-list entry in a retest.
struct CardText {
    // Both members refer to text inside the session, so a CardText must be used before that text
    // is emptied or replaced. Each screen step therefore asks currentCard for a fresh one.
    const std::string& reference;
    const std::array<std::string, kVerseLines>& lines;
};

CardText currentCard(App& app) {
    SessionState& s = app.s;
    if (s.isRetest()) {
        // drawnEntry counts from 1 and entries from 0, so drawn entry 1 is entries[0]. Pack cards
        // need no such shift: card 1 is cardRef[1].
        const MissedEntry& e = s.missed(s.drillMode).entries[s.drawnEntry - 1];
        return {e.reference, e.lines};
    }
    return {s.cardRef[s.drawnCard], s.cardLine[s.drawnCard]};
}

// Verse lines are shown from their second character: the first is the separator.
std::string shown(const std::string& line) {
    // substr(1) throws on an empty string, and recordRetestGrade does leave an entry's first line
    // empty.
    return line.empty() ? line : line.substr(1);
}

void showReference(App& app, const CardText& card) {
    app.ui.setColours(kBlack, kLightGrey);
    app.ui.writeAt(kReferenceRow, kReferenceColumn, card.reference, app.s.cardTextForm());
}

void showVerseLines(App& app, const CardText& card) {
    app.ui.setColours(kBlack, kLightGrey);
    for (int k = 0; k < kVerseLines; ++k)
        app.ui.writeAt(kFirstVerseRow + k, kVerseColumn, shown(card.lines[k]),
                       app.s.cardTextForm());
}

std::string fitted(std::string text, int width) {
    text.resize(static_cast<std::size_t>(width), ' ');
    return text;
}

int versesLeft(App& app) {
    SessionState& s = app.s;
    return s.isRetest() ? s.missed(s.drillMode).missedLeft
                        : s.remainingCount[static_cast<int>(s.drillMode)];
}

void showVersesLeft(App& app) {
    app.ui.setColours(kBlue, kLightGrey);
    if (app.s.isReview())
        app.ui.writeAt(
            kStatusRow, kAgainColumn,
            fitted(" AGAIN =" + numberText(relearnLeft(app.s, app.s.drillMode)), kAgainWidth));
    app.ui.writeAt(kStatusRow, 61, versesLeftText(versesLeft(app)));
}

void showScoreFields(App& app) {
    const SessionState& s = app.s;
    Ui& ui = app.ui;
    ui.setColours(kBlue, kLightGrey);
    ui.writeAt(kStatusRow, 1, " # ASKED =");
    ui.writeAt(kStatusRow, 18, " # CORRECT =");
    ui.writeAt(kStatusRow, 35, " CURRENT SCORE =   ");
    ui.writeAt(kStatusRow, 11, numberText(s.askedCount));
    ui.writeAt(kStatusRow, 30, numberText(s.correctCount));
    ui.writeAt(kStatusRow, 52, scoreValueText(s.scorePercent));
}

// Today's review keeps the score of each direction but shows the card's pack and the cards
// to ask again in its place.
void showScore(App& app, Grade grade) {
    SessionState& s = app.s;
    ++s.askedCount;
    if (grade == Grade::Correct) ++s.correctCount;
    s.scorePercent = roundedScore(s.correctCount, s.askedCount);
    if (!s.isReview()) showScoreFields(app);
}

// The status bar as the counts now are, after a grade was taken back.
void redrawStatus(App& app) {
    const SessionState& s = app.s;
    if (!s.isReview() && !s.isRetest()) {
        if (s.askedCount > 0) {
            showScoreFields(app);
        } else {
            app.ui.setColours(kBlue, kLightGrey);
            app.ui.writeAt(kStatusRow, 1, std::string(60, ' '));
        }
    }
    showVersesLeft(app);
}

std::string centred(const std::string& text, int width) {
    const int free = std::max(0, width - static_cast<int>(text.size()));
    const int left = free / 2;
    return std::string(static_cast<std::size_t>(left), ' ') + text +
           std::string(static_cast<std::size_t>(free - left), ' ');
}

// What a grade changed, kept until the next grade so that F2 can take it back.
struct GradeUndo {
    std::vector<CardStatus> refToVerseMark, verseToRefMark;
    std::array<int, 2> remainingCount{};
    int askedCount = 0, correctCount = 0, scorePercent = 0;
    int drawnCard = 0, drawnEntry = 0;
    std::optional<MissedEntry> entry;  // the retest's entry as it was
    int missedLeft = 0;
    Relearning relearning;
    std::optional<GradeEvent> logged;  // as the history took it
};

// One run of the card loop: whether its grades can be taken back, and the last one's undo.
// The classic drill and its retest keep their keys; today's review and typed answers take
// grades back.
struct CardRun {
    bool takesBack = false;
    std::optional<GradeUndo> undo;
};

// Whether the key waited for takes back the last grade.
bool takesBack(const CardRun& run, const std::string& key) {
    return run.undo && key == kTakeBackKey;
}

void keepUndo(App& app, CardRun& run) {
    if (!run.takesBack) return;
    const SessionState& s = app.s;
    GradeUndo undo;
    undo.refToVerseMark = s.refToVerseMark;
    undo.verseToRefMark = s.verseToRefMark;
    undo.remainingCount = s.remainingCount;
    undo.askedCount = s.askedCount;
    undo.correctCount = s.correctCount;
    undo.scorePercent = s.scorePercent;
    undo.drawnCard = s.drawnCard;
    undo.drawnEntry = s.drawnEntry;
    if (s.isRetest()) {
        const MissedList& list = app.s.missed(s.drillMode);
        undo.entry = list.entries[s.drawnEntry - 1];
        undo.missedLeft = list.missedLeft;
    }
    undo.relearning = s.relearning;
    run.undo = std::move(undo);
}

// The session as it was before the last grade, and a line in the history that cancels the
// grade's: the card is asked again.
void takeBack(App& app, CardRun& run) {
    SessionState& s = app.s;
    GradeUndo& undo = *run.undo;
    s.refToVerseMark = std::move(undo.refToVerseMark);
    s.verseToRefMark = std::move(undo.verseToRefMark);
    s.remainingCount = undo.remainingCount;
    s.askedCount = undo.askedCount;
    s.correctCount = undo.correctCount;
    s.scorePercent = undo.scorePercent;
    s.drawnCard = undo.drawnCard;
    s.drawnEntry = undo.drawnEntry;
    if (undo.entry) {
        MissedList& list = s.missed(s.drillMode);
        list.entries[s.drawnEntry - 1] = std::move(*undo.entry);
        list.missedLeft = undo.missedLeft;
    }
    s.relearning = std::move(undo.relearning);
    if (undo.logged && app.history) {
        GradeEvent cancel = std::move(*undo.logged);
        cancel.kind = GradeKind::Undo;
        app.history->record(std::move(cancel));
    }
    run.undo.reset();
    redrawStatus(app);
}

void drawEndBox(App& app) {
    // Same place and size as the prompt box in setUpDrillScreen, so the end message covers it
    // exactly. Move one and the other must follow.
    app.ui.drawBox({.top = 18,
                    .left = 13,
                    .height = 5,
                    .width = 56,
                    .attribute = attr(kBrightWhite, kRed),
                    .frame = FrameStyle::Single,
                    .shadow = ShadowStyle::LowerRight});
}

constexpr int kEndBoxInside = 54;

// The end box's middle row, blank in the classic drill: the keys it adds.
void writeEndKeys(App& app, const CardRun& run, bool leavesReview) {
    std::string keys;
    if (run.undo) keys = "F2 takes back the last grade";
    if (leavesReview) keys += keys.empty() ? "Esc returns to Menu" : ", Esc returns to Menu";
    if (!keys.empty()) app.ui.writeAt(20, 14, centred(keys, kEndBoxInside));
}

// The end screens give the entry that follows, or nothing when F2 took back the grade that
// ended the run.
std::optional<Entry> showDrillComplete(App& app, const CardRun& run) {
    Ui& ui = app.ui;
    auto& pending = app.s.reviewPending;
    // Today's review drills its other direction before the menu, unless Esc ends it there.
    const bool another = app.s.isReview() && (pending[0] || pending[1]);
    drawEndBox(app);
    ui.setColours(kBrightWhite, kRed);
    ui.writeAt(19, 18, "  You have been quizzed with all verses/refs  ");
    writeEndKeys(app, run, another);
    ui.writeAt(21, 20,
               another ? centred(pending[0] ? "Press any key for Reference to Verse"
                                            : "Press any key for Verse to Reference",
                                 42)
                       : "      Press any key to return to Menu     ");
    ui.setColours(kYellow, kBlack);
    const std::string key = ui.waitKey();
    if (takesBack(run, key)) return std::nullopt;
    if (!another) return Entry::MainMenuRedraw;
    if (key == key::kEsc) {
        pending = {false, false};
        return Entry::MainMenuRedraw;
    }
    return Entry::ReviewNextDirection;
}

std::optional<Entry> retestCompleteScreen(App& app, const CardRun& run) {
    Ui& ui = app.ui;
    drawEndBox(app);
    ui.setColours(kBrightWhite, kRed);
    ui.setCursor(19, 16);
    ui.writeLine("You have been retested with all missed verses/refs.");
    writeEndKeys(app, run, false);
    ui.writeAt(21, 30, "Press any key for menu ");
    ui.setColours(kYellow, kBlack);
    if (takesBack(run, ui.waitKey())) return std::nullopt;
    return Entry::MainMenuRedraw;
}

void drawPromptBox(Ui& ui) {
    ui.drawBox({.top = 18,
                .left = 13,
                .height = 5,
                .width = 56,
                .attribute = attr(kBlack, kCyan),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
}

void setUpDrillScreen(App& app) {
    Ui& ui = app.ui;
    ui.setColours(kBlue, kLightGrey);
    ui.writeAt(kStatusRow, 1, std::string(80, ' '));
    ui.drawBox({.top = 3,
                .left = 1,
                .height = 23,
                .width = 80,
                .attribute = attr(kBrightWhite, kBlue),
                .frame = FrameStyle::Single});
    ui.drawBox({.top = 6,
                .left = 4,
                .height = 9,
                .width = 74,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
    drawPromptBox(ui);
}

void clearCardArea(App& app) {
    app.ui.setColours(kBlack, kLightGrey);
    // Wipes the inside of the card box and leaves its frame: rows 7 to 13, columns 6 to 76.
    // Otherwise the last card's answer would still be on screen beside the next question.
    for (int row = 7; row <= 13; ++row) app.ui.writeAt(row, kVerseColumn, std::string(71, ' '));
}

int drawNumber(App& app, int count) {
    // Turns a random fraction into a number from 1 to count: with 5 cards, 0.5 gives floor(2.5) +
    // 1 = 3. A fraction of exactly 1.0 would give 6, which min brings back to 5.
    return std::min(static_cast<int>(std::floor(app.nextRandom() * count)) + 1, count);
}

// A uniform choice among the cards still to be asked: draw again until one comes up.
void drawCard(App& app) {
    SessionState& s = app.s;
    const bool retest = s.isRetest();
    MissedList& list = s.missed(s.drillMode);
    // Ends only if some card is still open. chooseDrillMode turns away an empty direction, today's
    // review starts only directions with cards due, and the grade recorders leave the run when the
    // count reaches 0.
    while (true) {
        // Drawn from the full length of the list, not from missedLeft: retested entries keep their
        // places and are passed over below.
        if (retest)
            s.drawnEntry = drawNumber(app, list.missedCount);
        else
            s.drawnCard = drawNumber(app, s.cardCount);
        ++s.drawAttempts;
        app.ui.pause(Pause::DrawAttempt);
        app.ui.pollKey();  // at most one key typed ahead is dropped per draw
        if (retest) {
            if (!isRetested(list.entries[s.drawnEntry - 1], s.drillMode)) return;
        } else if (s.marks(s.drillMode)[s.drawnCard] == CardStatus::NotAsked) {
            return;
        }
    }
}

void drawTitleBar(App& app) {
    constexpr int kNameColumn = 38;
    app.ui.setColours(kRed, kRed);
    app.ui.writeAt(1, 1, std::string(80, ' '));
    app.ui.setColours(kLightGrey, kBlack);
    // A long name ends at the bar's end rather than run into the screen below it.
    app.ui.writeAt(1, kNameColumn, unicode::startWithin(app.s.packName, kColumns - kNameColumn + 1),
                   TextForm::Utf8);
    showCardPack(app);
}

void writePrompt(App& app, const PromptLines& lines) {
    app.ui.setColours(kBlack, kCyan);
    for (int k = 0; k < 3; ++k) app.ui.writeAt(kFirstPromptRow + k, kPromptColumn, lines[k]);
}

// The prompt's middle row, blank in the classic drill, while the last grade can be taken back.
std::string takeBackLine(const CardRun& run) {
    return run.undo ? centred("F2 TAKES BACK THE LAST GRADE", kPromptWidth)
                    : std::string(kPromptWidth, ' ');
}

// Only the side being asked is drawn. The reveal later draws both sides, so it need not know the
// direction.
void showQuestion(App& app, const CardText& card) {
    if (app.s.drillMode == Direction::ReferenceToVerse)
        showReference(app, card);
    else
        showVerseLines(app, card);
}

// A word over the card's top left corner, in the colours that stand out on it.
void labelCard(App& app, const char* label) {
    app.ui.setColours(kMarkForeground, kMarkBackground);
    app.ui.writeAt(kReferenceRow, kVerseColumn, label);
}

// Today's review shows a card it has never graded in the direction whole, before it asks it.
// True when F2 took back the last grade instead.
bool showNewCard(App& app, const CardRun& run) {
    SessionState& s = app.s;
    s.unseen[s.drawnCard][static_cast<int>(s.drillMode)] = false;
    const CardText card = currentCard(app);
    showReference(app, card);
    showVerseLines(app, card);
    labelCard(app, " NEW ");
    writePrompt(app, {centred("A NEW CARD: READ IT UNTIL YOU CAN SAY IT, THEN", kPromptWidth),
                      takeBackLine(run),
                      centred("PRESS ANY KEY TO BE ASKED IT, OR F1 TO EXIT", kPromptWidth)});
    drawTitleBar(app);
    const bool back = takesBack(run, app.ui.waitKeyClick());
    clearCardArea(app);
    return back;
}

// True when F2 took back the last grade instead of going on to the answer.
bool askCard(App& app, const CardRun& run) {
    Ui& ui = app.ui;
    CardText card = currentCard(app);
    showQuestion(app, card);
    ui.setColours(kBlack, kCyan);
    ui.writeAt(19, kPromptColumn, "        SAY VERSE AND REFERENCE OUTLOUD, THEN       ");
    ui.writeAt(20, kPromptColumn, takeBackLine(run));
    ui.writeAt(21, kPromptColumn, "  PRESS ANY KEY TO CHECK YOUR ANSWER, OR F1 TO EXIT ");
    drawTitleBar(app);
    return takesBack(run, ui.waitKeyClick());
}

// Today's review: a miss comes back, and an instant review of a card answered for the first
// time comes after its answer was shown, so the day's grade is a miss.
constexpr const char* kComesBackLine = " 2 - INCORRECT Needs more study...(asked again soon) ";
constexpr const char* kInstantLine = " 3 - INSTANT review of verse......(repeat the verse) ";
constexpr const char* kInstantMissLine = " 3 - INSTANT review of verse......(counts as missed) ";

const char* instantLine(const SessionState& s) {
    return s.isReview() && !s.relearning.asking ? kInstantMissLine : kInstantLine;
}

void revealCard(App& app) {
    Ui& ui = app.ui;
    const bool review = app.s.isReview();
    ui.setColours(kBlack, kCyan);
    ui.writeAt(19, kPromptColumn, " 1 - CORRECT You knew the verse...(go to next verse) ");
    ui.writeAt(20, kPromptColumn,
               review ? kComesBackLine : " 2 - INCORRECT Needs more study...(go to next verse) ");
    ui.writeAt(21, kPromptColumn, instantLine(app.s));
    CardText card = currentCard(app);
    showReference(app, card);
    showVerseLines(app, card);
    ui.flushKeyboard();
    showVersesLeft(app);
}

// The same steps when the answer is typed: the answer is read on the question screen,
// and the reveal marks what it missed and gives the program's verdict. F2 as the first key
// takes back the last grade instead, while it can.
TypedAnswer askTypedCard(App& app, const CardRun& run) {
    CardText card = currentCard(app);
    showQuestion(app, card);
    PromptLines prompt = typedQuestionPrompt(app.answerMode, app.s.drillMode);
    if (run.undo) prompt[1] = takeBackLine(run);
    writePrompt(app, prompt);
    drawTitleBar(app);
    FirstKeyCheck firstKey;
    if (run.undo)
        firstKey = [&app, &run](const std::string& key) {
            if (takesBack(run, key)) return true;
            // Once the answer is begun, the grade before stays.
            app.ui.setColours(kBlack, kCyan);
            app.ui.writeAt(20, kPromptColumn, std::string(kPromptWidth, ' '));
            return false;
        };
    return readTypedAnswer(app.ui, app.answerMode, app.s.drillMode, card.reference, card.lines,
                           app.s.packKind, firstKey);
}

// The card's text with what the answer missed or slipped marked on it.
void showMarkedCard(App& app, const TypedAnswer& answer) {
    CardText card = currentCard(app);
    showReference(app, card);
    showVerseLines(app, card);
    markAnswer(app.ui, answer, card.reference, card.lines);
}

void revealTypedCard(App& app, const TypedAnswer& answer) {
    PromptLines prompt = verdictPrompt(answer);
    prompt[2] = instantLine(app.s);
    writePrompt(app, prompt);
    showMarkedCard(app, answer);
    showTypedRows(app.ui, answer, currentCard(app).reference);
    app.ui.flushKeyboard();
    showVersesLeft(app);
}

// The grade keys; every other key is ignored.
Grade readGrade(App& app) {
    while (true) {
        const std::string k = app.ui.waitKey();
        if (k == "1") return Grade::Correct;
        if (k == "2") return Grade::Missed;
        if (k == "3") return Grade::InstantReview;
    }
}

// The grade of a typed answer: the grade keys, or Enter for the program's verdict. Until it
// is given, Tab turns the card's lines into the whole
// answer as typed and back; once it is given the card stands again, without the answer.
Grade readTypedGrade(App& app, const TypedAnswer& answer) {
    bool answerShown = false;
    while (true) {
        const std::string k = app.ui.waitKey();
        std::optional<Grade> grade;
        if (k == "1") grade = Grade::Correct;
        if (k == "2") grade = Grade::Missed;
        if (k == "3") grade = Grade::InstantReview;
        if (k == key::kEnter) grade = answer.verdict();
        if (grade) {
            if (answerShown) showMarkedCard(app, answer);
            clearTypedRows(app.ui);
            return *grade;
        }
        if (k != key::kTab || !showsInCard(answer)) continue;
        answerShown = !answerShown;
        if (answerShown) {
            showAnswerInCard(app.ui, answer);
        } else {
            showMarkedCard(app, answer);
            showCardHint(app.ui, answer);
        }
    }
}

// A card's grade, or F2 taking back the one before.
struct Answer {
    Grade grade = Grade::Missed;
    bool takeBack = false;
};

// One card from its question to its grade, in the run's way of answering.
Answer askAndGrade(App& app, const CardRun& run) {
    SessionState& s = app.s;
    if (s.isReview()) {
        if (s.unseen[s.drawnCard][static_cast<int>(s.drillMode)] && showNewCard(app, run))
            return {Grade::Missed, true};
        if (s.relearning.asking) labelCard(app, " AGAIN ");
    }
    if (app.answerMode == AnswerMode::Spoken) {
        if (askCard(app, run)) return {Grade::Missed, true};
        revealCard(app);
        return {readGrade(app)};
    }
    const TypedAnswer answer = askTypedCard(app, run);
    if (answer.withdrawn) return {Grade::Missed, true};
    revealTypedCard(app, answer);
    return {readTypedGrade(app, answer)};
}

// What follows a grade: the next card, the same card again, or the end of the run.
enum class AfterGrade { NextCard, SameCard, DrillComplete, RetestComplete };

// Every grade goes into the user's history, with the card's record as its fingerprint; the
// grade as the history took it, for an undo to name.
std::optional<GradeEvent> logGrade(App& app, int card, Grade grade, GradeKind kind) {
    if (!app.history) return std::nullopt;
    const SessionState& s = app.s;
    GradeEvent event;
    event.pack = s.packName;
    event.card = card;
    // A card of today's review counts for the pack it came from.
    if (card < static_cast<int>(s.cardOrigin.size())) {
        event.pack = s.cardOrigin[card].pack;
        event.card = s.cardOrigin[card].card;
    }
    // The card as read (a Unicode card's 1,746 bytes, not its texts as shown), known as both
    // programs know it.
    const CardIdentity identity = cardIdentity(loadedCardRecord(s, card));
    event.fingerprint = identity.fingerprint;
    event.reference = identity.reference;
    event.direction = s.drillMode;
    event.kind = kind;
    event.grade = grade;
    event.time = app.history->record(event);
    return event;
}

// A grade given: kept for F2 first, then written and counted.
void give(App& app, CardRun& run, int card, Grade grade, GradeKind kind) {
    keepUndo(app, run);
    std::optional<GradeEvent> logged = logGrade(app, card, grade, kind);
    if (run.undo) run.undo->logged = std::move(logged);
}

AfterGrade endOrNext(const SessionState& s) {
    const bool done = s.remainingCount[static_cast<int>(s.drillMode)] == 0 &&
                      s.relearning.waiting.empty() && !s.relearning.asking;
    return done ? AfterGrade::DrillComplete : AfterGrade::NextCard;
}

// An answer of today's review to a card missed in it: the day's grade was its first answer,
// so this one is written as relearning and counts for nothing but the card's turn.
AfterGrade recordRelearning(App& app, CardRun& run, Grade grade) {
    SessionState& s = app.s;
    if (grade == Grade::InstantReview) return AfterGrade::SameCard;
    give(app, run, s.drawnCard, grade, GradeKind::Relearn);
    Relearning& r = s.relearning;
    ++r.answers;
    r.asking = false;
    if (grade == Grade::Correct)
        s.marks(s.drillMode)[s.drawnCard] = CardStatus::Relearned;
    else
        relearnLater(r, s.drawnCard);
    showVersesLeft(app);
    return endOrNext(s);
}

AfterGrade recordGrade(App& app, CardRun& run, Grade grade) {
    SessionState& s = app.s;
    const bool review = s.isReview();
    if (review && s.relearning.asking) return recordRelearning(app, run, grade);
    // In today's review the answer of an instant review has been seen: the day's grade is a
    // miss, and the card is asked again at once as a relearning answer.
    const bool instant = grade == Grade::InstantReview;
    if (instant && !review) return AfterGrade::SameCard;
    const Grade given = instant ? Grade::Missed : grade;
    give(app, run, s.drawnCard, given, GradeKind::Drill);
    showScore(app, given);
    s.marks(s.drillMode)[s.drawnCard] =
        given == Grade::Correct ? CardStatus::Known : CardStatus::Missed;
    --s.remainingCount[static_cast<int>(s.drillMode)];
    if (review) {
        Relearning& r = s.relearning;
        ++r.answers;
        if (instant)
            r.asking = true;
        else if (given == Grade::Missed)
            relearnLater(r, s.drawnCard);
    }
    showVersesLeft(app);
    return instant ? AfterGrade::SameCard : endOrNext(s);
}

AfterGrade recordRetestGrade(App& app, CardRun& run, Grade grade) {
    SessionState& s = app.s;
    if (grade == Grade::InstantReview) return AfterGrade::SameCard;
    MissedList& list = s.missed(s.drillMode);
    MissedEntry& entry = list.entries[s.drawnEntry - 1];
    give(app, run, entry.card, grade, GradeKind::Retest);
    markMatchingCards(s, s.drillMode, grade, entry);
    if (s.drillMode == Direction::ReferenceToVerse)
        entry.reference.clear();
    else
        entry.lines[0].clear();
    --list.missedLeft;
    showVersesLeft(app);
    if (s.missedRefToVerse.missedLeft == 0 && s.missedVerseToRef.missedLeft == 0)
        return AfterGrade::RetestComplete;
    if (list.missedLeft == 0) return AfterGrade::DrillComplete;
    return AfterGrade::NextCard;
}

// The next card of the run: in today's review a missed card whose turn has come, else one
// drawn among those still to be asked.
void nextCard(App& app) {
    SessionState& s = app.s;
    if (s.isReview()) {
        const int firstLeft = s.remainingCount[static_cast<int>(s.drillMode)];
        if (const auto card = takeRelearnTurn(s.relearning, firstLeft)) {
            s.drawnCard = *card;
            s.relearning.asking = true;
            ++s.drawAttempts;
            app.ui.pause(Pause::DrawAttempt);
            app.ui.pollKey();  // as a draw drops a key typed ahead
            return;
        }
    }
    drawCard(app);
}

Entry chooseDrillMode(App& app) {
    Ui& ui = app.ui;
    SessionState& s = app.s;
    drawDesk(app.ui, FrameStyle::Single);
    ui.drawBox({.top = 8,
                .left = 26,
                .height = 7,
                .width = 30,
                .attribute = attr(kBlack, kLightGrey),
                .frame = FrameStyle::DoubleEdges,
                .shadow = ShadowStyle::LowerRight});
    ui.setColours(kBlack, kLightGrey);
    ui.writeAt(10, 29, " 1 -");
    ui.setColours(kBlue, kLightGrey);
    ui.write(" REFERENCE to VERSE");
    ui.setColours(kBlack, kLightGrey);
    ui.writeAt(12, 29, " 2 -");
    ui.setColours(kBlue, kLightGrey);
    ui.write(" VERSE to REFERENCE");
    ui.setColours(kBrightWhite, kBlue);
    ui.writeAt(23, 19, " Press selection to continue, or F1 to exit ");
    ui.flushKeyboard();
    std::string k;
    do {
        k = ui.waitKey();
    } while (k != "1" && k != "2");
    s.drillMode = k == "1" ? Direction::ReferenceToVerse : Direction::VerseToReference;
    // A direction with nothing left is refused here, because drawCard would search it for ever.
    if (s.isRetest()) {
        if (s.missed(s.drillMode).missedLeft == 0) {
            ui.writeAt(22, 21, "You have no selections to be retested on");
            ui.pause(Pause::Short);
            return Entry::MainMenuRedraw;
        }
    } else if (s.remainingCount[static_cast<int>(s.drillMode)] == 0) {
        ui.writeAt(22, 19, "You have no selections available");
        ui.pause(Pause::Short);
        return Entry::MainMenuRedraw;
    }
    return runCards(app);
}

}  // namespace

Entry runCards(App& app) {
    setUpDrillScreen(app);
    CardRun run;
    run.takesBack = app.s.isReview() || app.answerMode != AnswerMode::Spoken;
    bool drawNew = true;
    while (true) {
        clearCardArea(app);
        if (drawNew) nextCard(app);
        const Answer answer = askAndGrade(app, run);
        if (answer.takeBack) {
            takeBack(app, run);
            drawNew = false;
            continue;
        }
        const AfterGrade next = app.s.isRetest() ? recordRetestGrade(app, run, answer.grade)
                                                 : recordGrade(app, run, answer.grade);
        if (next == AfterGrade::DrillComplete || next == AfterGrade::RetestComplete) {
            const std::optional<Entry> then = next == AfterGrade::DrillComplete
                                                  ? showDrillComplete(app, run)
                                                  : retestCompleteScreen(app, run);
            if (then) {
                if (app.history) app.history->sessionEnded();
                return *then;
            }
            takeBack(app, run);
            drawPromptBox(app.ui);
            drawNew = false;
            continue;
        }
        drawNew = next == AfterGrade::NextCard;
    }
}

Entry drillSetUp(App& app) {
    SessionState& s = app.s;
    app.ui.clearScreen();
    // Covers every slot up to the capacity, not just cardCount, so no mark of a larger pack loaded
    // earlier survives. Slot 0 is not used.
    for (int c = 1; c <= kCardCapacity; ++c) {
        s.refToVerseMark[c] = CardStatus::NotAsked;
        s.verseToRefMark[c] = CardStatus::NotAsked;
    }
    s.remainingCount = {s.cardCount, s.cardCount};
    return chooseDrillMode(app);
}

Entry startRetest(App& app) {
    SessionState& s = app.s;
    buildMissedLists(s);
    // Stops only when both directions are empty. If just one is, the menu still opens and
    // chooseDrillMode refuses that choice.
    if (s.missedRefToVerse.missedCount == 0 && s.missedVerseToRef.missedCount == 0) {
        app.ui.setColours(kBrightWhite, kRed);
        app.ui.writeAt(12, 24, " NO VERSES/REFS TO BE RETESTED ON ");
        messagePause(app);
        app.ui.setColours(kBrightWhite, kBlue);
        return Entry::MainMenuWait;
    }
    return chooseDrillMode(app);
}

std::string loadedCardRecord(const SessionState& s, int card) {
    // A Unicode card's texts are held as shown, so joining them need not give back the stored
    // bytes; the kept record is returned instead. The size test guards the index when no record
    // was kept for the card.
    if (s.packKind == PackKind::Unicode && card < static_cast<int>(s.cardRecord.size()))
        return s.cardRecord[card];
    // The same join as logGrade makes for a classic card. The two must stay alike, or one card
    // would get two fingerprints.
    std::string record = s.cardRef[card];
    for (const std::string& line : s.cardLine[card]) record += line;
    return record;
}

}  // namespace vk
