#pragma once
// What every screen works on: the screen and keyboard, the printer and the one
// SessionState of the run.
#include <optional>
#include <random>

#include "platform/grade_log.h"
#include "platform/printer.h"
#include "program/answer_mode.h"
#include "program/entry.h"
#include "program/session_state.h"
#include "review/daily_review.h"
#include "screen/attribute.h"
#include "screen/ui.h"

namespace vk {

struct App {
    App(Ui& screenUi, Printer& linePrinter, GradeLog* gradeLog = nullptr)
        : ui(screenUi), printer(linePrinter), history(gradeLog) {
        // A printer that keeps the program waiting still lets F1 and quit requests in.
        printer.setWaitStep([&checkpointUi = screenUi] { checkpointUi.checkpoint(); });
    }
    Ui& ui;
    Printer& printer;
    GradeLog* history;  // none when the user turned it off
    SessionState s;
    std::mt19937 random;
    int fatalKind = 0;
    int exitStatus = 0;  // 1 after the fatal report
    bool keepLastFrame = false;
    AnswerMode answerMode = AnswerMode::Spoken;  // of the whole run: no reset changes it
    // Today's review after the title screen, in place of the main menu (versekit --review).
    std::optional<review::DailyReviewRequest> review;

    // A uniform random number in [0, 1).
    double nextRandom() { return std::generate_canonical<double, 53>(random); }
};

// Holds a message on screen; the F1 exit is still served meanwhile.
inline void messagePause(App& app) {
    app.ui.pause(Pause::Message);
}

}  // namespace vk
