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

// The texts of the card on screen: a pack card in a drill, a missed-list entry in a retest.
struct CardText {
    const std::string& reference;
    const std::array<std::string, kVerseLines>& lines;
};

CardText currentCard(App& app) {
    SessionState& s = app.s;
    if (s.isRetest()) {
        const MissedEntry& e = s.missed(s.drillMode).entries[s.drawnEntry - 1];
        return {e.reference, e.lines};
    }
    return {s.cardRef[s.drawnCard], s.cardLine[s.drawnCard]};
}

// Verse lines are shown from their second character: the first is the separator.
std::string shown(const std::string& line) {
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

int versesLeft(App& app) {
    SessionState& s = app.s;
    return s.isRetest() ? s.missed(s.drillMode).missedLeft
                        : s.remainingCount[static_cast<int>(s.drillMode)];
}

void showVersesLeft(App& app) {
    app.ui.setColours(kBlue, kLightGrey);
    app.ui.writeAt(kStatusRow, 61, versesLeftText(versesLeft(app)));
}

void showScore(App& app, Grade grade) {
    SessionState& s = app.s;
    Ui& ui = app.ui;
    ++s.askedCount;
    if (grade == Grade::Correct) ++s.correctCount;
    s.scorePercent = roundedScore(s.correctCount, s.askedCount);
    if (showsCardPack(s)) return;
    ui.setColours(kBlue, kLightGrey);
    ui.writeAt(kStatusRow, 1, " # ASKED =");
    ui.writeAt(kStatusRow, 18, " # CORRECT =");
    ui.writeAt(kStatusRow, 35, " CURRENT SCORE =   ");
    ui.writeAt(kStatusRow, 11, numberText(s.askedCount));
    ui.writeAt(kStatusRow, 30, numberText(s.correctCount));
    ui.writeAt(kStatusRow, 52, scoreValueText(s.scorePercent));
}

void drawEndBox(App& app) {
    app.ui.drawBox({.top = 18,
                    .left = 13,
                    .height = 5,
                    .width = 56,
                    .attribute = attr(kBrightWhite, kRed),
                    .frame = FrameStyle::Single,
                    .shadow = ShadowStyle::LowerRight});
}

Entry showDrillComplete(App& app) {
    Ui& ui = app.ui;
    drawEndBox(app);
    ui.setColours(kBrightWhite, kRed);
    ui.writeAt(19, 18, "  You have been quizzed with all verses/refs  ");
    ui.writeAt(21, 20, "      Press any key to return to Menu     ");
    ui.setColours(kYellow, kBlack);
    ui.waitKey();
    // Today's review drills its other direction before the menu.
    const auto& pending = app.s.reviewPending;
    if (pending[0] || pending[1]) return Entry::ReviewNextDirection;
    return Entry::MainMenuRedraw;
}

Entry retestCompleteScreen(App& app) {
    Ui& ui = app.ui;
    drawEndBox(app);
    ui.setColours(kBrightWhite, kRed);
    ui.setCursor(19, 16);
    ui.writeLine("You have been retested with all missed verses/refs.");
    ui.writeAt(21, 30, "Press any key for menu ");
    ui.setColours(kYellow, kBlack);
    ui.waitKey();
    return Entry::MainMenuRedraw;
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
    ui.drawBox({.top = 18,
                .left = 13,
                .height = 5,
                .width = 56,
                .attribute = attr(kBlack, kCyan),
                .frame = FrameStyle::Single,
                .shadow = ShadowStyle::LowerRight});
}

void clearCardArea(App& app) {
    app.ui.setColours(kBlack, kLightGrey);
    for (int row = 7; row <= 13; ++row) app.ui.writeAt(row, kVerseColumn, std::string(71, ' '));
}

int drawNumber(App& app, int count) {
    return std::min(static_cast<int>(std::floor(app.nextRandom() * count)) + 1, count);
}

// A uniform choice among the cards still to be asked: draw again until one comes up.
void drawCard(App& app) {
    SessionState& s = app.s;
    const bool retest = s.isRetest();
    MissedList& list = s.missed(s.drillMode);
    while (true) {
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

void showQuestion(App& app, const CardText& card) {
    if (app.s.drillMode == Direction::ReferenceToVerse)
        showReference(app, card);
    else
        showVerseLines(app, card);
}

void askCard(App& app) {
    Ui& ui = app.ui;
    CardText card = currentCard(app);
    showQuestion(app, card);
    ui.setColours(kBlack, kCyan);
    ui.writeAt(19, kPromptColumn, "        SAY VERSE AND REFERENCE OUTLOUD, THEN       ");
    ui.writeAt(20, kPromptColumn, std::string(52, ' '));
    ui.writeAt(21, kPromptColumn, "  PRESS ANY KEY TO CHECK YOUR ANSWER, OR F1 TO EXIT ");
    drawTitleBar(app);
    ui.waitKeyClick();
}

void revealCard(App& app) {
    Ui& ui = app.ui;
    ui.setColours(kBlack, kCyan);
    ui.writeAt(19, kPromptColumn, " 1 - CORRECT You knew the verse...(go to next verse) ");
    ui.writeAt(20, kPromptColumn, " 2 - INCORRECT Needs more study...(go to next verse) ");
    ui.writeAt(21, kPromptColumn, " 3 - INSTANT review of verse......(repeat the verse) ");
    CardText card = currentCard(app);
    showReference(app, card);
    showVerseLines(app, card);
    ui.flushKeyboard();
    showVersesLeft(app);
}

// The same steps when the answer is typed: the answer is read on the question screen,
// and the reveal marks what it missed and gives the program's verdict.
TypedAnswer askTypedCard(App& app) {
    CardText card = currentCard(app);
    showQuestion(app, card);
    writePrompt(app, typedQuestionPrompt(app.answerMode, app.s.drillMode));
    drawTitleBar(app);
    return readTypedAnswer(app.ui, app.answerMode, app.s.drillMode, card.reference, card.lines,
                           app.s.packKind);
}

void revealTypedCard(App& app, const TypedAnswer& answer) {
    writePrompt(app, verdictPrompt(answer));
    CardText card = currentCard(app);
    showReference(app, card);
    showVerseLines(app, card);
    markMissed(app.ui, answer, card.reference, card.lines);
    app.ui.flushKeyboard();
    showVersesLeft(app);
}

// The grade keys, and Enter for the program's verdict when there is one; every other key
// is ignored.
Grade readGrade(App& app, std::optional<Grade> verdict = std::nullopt) {
    while (true) {
        const std::string k = app.ui.waitKey();
        if (k == "1") return Grade::Correct;
        if (k == "2") return Grade::Missed;
        if (k == "3") return Grade::InstantReview;
        if (verdict && k == key::kEnter) return *verdict;
    }
}

// One card from its question to its grade, in the run's way of answering.
Grade askAndGrade(App& app) {
    if (app.answerMode == AnswerMode::Spoken) {
        askCard(app);
        revealCard(app);
        return readGrade(app);
    }
    const TypedAnswer answer = askTypedCard(app);
    revealTypedCard(app, answer);
    return readGrade(app, answer.verdict());
}

// What follows a grade: the next card, the same card again, or the end of the run.
struct AfterGrade {
    enum Kind { NextCard, SameCard, Leave } kind;
    Entry entry = Entry::MainMenuRedraw;
};

// Every grade goes into the user's history, with the card's record as its fingerprint.
void logGrade(App& app, int card, Grade grade) {
    if (!app.history) return;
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
    event.kind = s.isRetest() ? GradeKind::Retest : GradeKind::Drill;
    event.grade = grade;
    app.history->record(std::move(event));
}

AfterGrade recordGrade(App& app, Grade grade) {
    SessionState& s = app.s;
    if (grade == Grade::InstantReview) return {AfterGrade::SameCard};
    logGrade(app, s.drawnCard, grade);
    showScore(app, grade);
    s.marks(s.drillMode)[s.drawnCard] =
        grade == Grade::Correct ? CardStatus::Known : CardStatus::Missed;
    int& remaining = s.remainingCount[static_cast<int>(s.drillMode)];
    --remaining;
    showVersesLeft(app);
    if (remaining == 0) return {AfterGrade::Leave, showDrillComplete(app)};
    return {AfterGrade::NextCard};
}

AfterGrade recordRetestGrade(App& app, Grade grade) {
    SessionState& s = app.s;
    if (grade == Grade::InstantReview) return {AfterGrade::SameCard};
    MissedList& list = s.missed(s.drillMode);
    MissedEntry& entry = list.entries[s.drawnEntry - 1];
    logGrade(app, entry.card, grade);
    markMatchingCards(s, s.drillMode, grade, entry);
    if (s.drillMode == Direction::ReferenceToVerse)
        entry.reference.clear();
    else
        entry.lines[0].clear();
    --list.missedLeft;
    showVersesLeft(app);
    if (s.missedRefToVerse.missedLeft == 0 && s.missedVerseToRef.missedLeft == 0)
        return {AfterGrade::Leave, retestCompleteScreen(app)};
    if (list.missedLeft == 0) return {AfterGrade::Leave, showDrillComplete(app)};
    return {AfterGrade::NextCard};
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
    bool drawNew = true;
    while (true) {
        clearCardArea(app);
        if (drawNew) drawCard(app);
        const Grade grade = askAndGrade(app);
        const AfterGrade next =
            app.s.isRetest() ? recordRetestGrade(app, grade) : recordGrade(app, grade);
        if (next.kind == AfterGrade::Leave) {
            if (app.history) app.history->sessionEnded();
            return next.entry;
        }
        drawNew = next.kind == AfterGrade::NextCard;
    }
}

Entry drillSetUp(App& app) {
    SessionState& s = app.s;
    app.ui.clearScreen();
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
    if (s.packKind == PackKind::Unicode && card < static_cast<int>(s.cardRecord.size()))
        return s.cardRecord[card];
    std::string record = s.cardRef[card];
    for (const std::string& line : s.cardLine[card]) record += line;
    return record;
}

}  // namespace vk
