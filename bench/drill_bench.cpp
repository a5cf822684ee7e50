// A whole 120-card drill on the in-memory console: draw attempts, and the time from a
// grade key to the next question being on screen (the real draw pauses added).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "drill/typed_compare.h"
#include "drill/word_check.h"
#include "scenario.h"

namespace {

using vk::test::Scenario;

void wholeDrill(benchmark::State& state) {
    const auto seconds = static_cast<int>(state.range(0));
    double worstLastCardMs = 0, worstAnyCardMs = 0;
    long attempts = 0, lastCardAttempts = 0;
    for (auto _ : state) {
        Scenario s;
        std::string bytes;
        for (int i = 1; i <= 120; ++i)
            bytes += vk::test::packRecord("REF " + std::to_string(i), {"verse"});
        s.writeFile("BIG.PAK", bytes);
        s.clock.seconds = seconds;
        s.start();
        s.settle();
        s.keys("x");
        s.keys("1");
        s.keys("BIG.PAK\r");
        s.keys("1");
        for (int card = 1; card <= 120; ++card) {
            s.keys(" ");
            const long before = s.app.s.drawAttempts;
            auto start = std::chrono::steady_clock::now();
            s.keys("1");
            double cpuMs =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            const long drawn = s.app.s.drawAttempts - before;
            // The in-memory console passes pauses in virtual time; add their real length.
            double realMs =
                cpuMs + static_cast<double>(drawn) *
                            static_cast<double>(vk::pauseLength(vk::Pause::DrawAttempt).count()) /
                            1000.0;
            worstAnyCardMs = std::max(worstAnyCardMs, realMs);
            if (card == 119) {
                worstLastCardMs = std::max(worstLastCardMs, realMs);
                lastCardAttempts = drawn;
            }
        }
        attempts = s.app.s.drawAttempts;
    }
    state.counters["draw_attempts"] = static_cast<double>(attempts);
    state.counters["last_card_attempts"] = static_cast<double>(lastCardAttempts);
    state.counters["last_card_ms"] = worstLastCardMs;
    state.counters["worst_card_ms"] = worstAnyCardMs;
}

// Every seed the program can use: the seconds of the time of day.
BENCHMARK(wholeDrill)->DenseRange(0, 59, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// The word check of a full card: six lines of fourteen words, answered with one word
// wrong on every line, the words split and aligned as the reveal does.
void checkFullCard(benchmark::State& state) {
    std::vector<std::string> lines(6);
    std::string answer;
    for (int k = 0; k < 6; ++k) {
        for (int w = 0; w < 14; ++w) {
            const std::string word = "w" + std::to_string(100 + 14 * k + w);
            lines[k] += word + " ";
            answer += (w == 1 ? "x" + word.substr(1) : word) + " ";
        }
    }
    int right = 0;
    for (auto _ : state) {
        const vk::WordCheck check = vk::checkWords(vk::wordsOfLines(lines), answer);
        right = check.rightCount;
        benchmark::DoNotOptimize(right);
    }
    state.counters["right_words"] = right;
}
BENCHMARK(checkFullCard)->Unit(benchmark::kMicrosecond);

// What the reveal shows of that answer beside the card: each word's shades, the letters of
// the wrong words compared, and the answer laid out under the card and in it.
void revealFullCard(benchmark::State& state) {
    std::vector<std::string> lines(6);
    std::string answer;
    for (int k = 0; k < 6; ++k) {
        for (int w = 0; w < 14; ++w) {
            const std::string word = "w" + std::to_string(100 + 14 * k + w);
            lines[k] += word + " ";
            answer += (w == 1 ? "x" + word.substr(1) : word) + " ";
        }
    }
    const vk::WordCheck check = vk::checkWords(vk::wordsOfLines(lines), answer);
    std::size_t pieces = 0;
    for (auto _ : state) {
        const vk::AnswerShades shades = vk::shadeAnswer(check, lines, answer);
        pieces = vk::answerRows(answer, check, shades, 2, 63).size() +
                 vk::answerRows(answer, check, shades, 6, 70).size();
        benchmark::DoNotOptimize(pieces);
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(revealFullCard)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
