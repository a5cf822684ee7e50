// FSRS's own optimiser (fsrs-rs, through its Node binding) fitted to a history, and its own
// evaluation of the defaults, of its fit and of ours on that history.
// The history has a line per card and direction: `day:rating` pairs in the order given.
// Each review a day or more after the one before is a training item with the reviews before
// it, as FSRS's converter makes them; items are in the order of their days.
// Writes:
//   seconds <the fit's time, the history already in the binding's items>
//   cpu <the process's processor seconds during the fit>
//   theirs <21 parameters>
//   evaluate_defaults <log loss> <RMSE (bins)>  fsrs-rs's own evaluation (recency-weighted,
//   evaluate_theirs <log loss> <RMSE (bins)>    its outliers left out)
//   evaluate_NAME <log loss> <RMSE (bins)>        for each `NAME <21 parameters>` line of OURS
// OURS holds our fit's parameters (`ours ...`) and others to evaluate as well.
// Usage: node fsrs_rs_fit.mjs NPM_DIR HISTORY OURS OUT
import { createRequire } from 'node:module';
import { readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [npmDir, historyPath, oursPath, out] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(npmDir), 'package.json'));
const { computeParameters, FSRSBinding, FSRSBindingItem, FSRSBindingReview } =
    require('@open-spaced-repetition/binding');

const cards = readFileSync(historyPath, 'utf8').split('\n').filter((line) => line.length > 0)
    .map((line) => line.split(' ').map((pair) => pair.split(':').map(Number)));
const found = [];
cards.forEach((reviews, card) => {
    for (let i = 1; i < reviews.length; i++) {
        if (reviews[i][0] > reviews[i - 1][0]) found.push({ day: reviews[i][0], card, i });
    }
});
found.sort((a, b) => a.day - b.day || a.card - b.card || a.i - b.i);
const items = found.map(({ card, i }) => {
    const reviews = cards[card];
    return new FSRSBindingItem(reviews.slice(0, i + 1).map(([day, rating], k) =>
        new FSRSBindingReview(rating, k === 0 ? 0 : Math.max(0, day - reviews[k - 1][0]))));
});

const cpuBefore = process.cpuUsage();
const started = performance.now();
const theirs = await computeParameters(items, { enableShortTerm: true });
const seconds = (performance.now() - started) / 1000;
const cpu = process.cpuUsage(cpuBefore);

const others = readFileSync(oursPath, 'utf8').split('\n').map((line) => line.split(' '))
    .filter((fields) => fields.length === 22).map(([name, ...w]) => [name, w.map(Number)]);
const evaluation = (w) => {
    const e = new FSRSBinding(w).evaluate(items);
    return `${e.logLoss} ${e.rmseBins}`;
};
writeFileSync(out, [
    `seconds ${seconds}`,
    `cpu ${(cpu.user + cpu.system) / 1e6}`,
    `theirs ${theirs.join(' ')}`,
    `evaluate_defaults ${evaluation(undefined)}`,
    `evaluate_theirs ${evaluation(theirs)}`,
    ...others.map(([name, w]) => `evaluate_${name} ${evaluation(w)}`),
].join('\n') + '\n');
console.log(`fsrs-rs: ${items.length} items fitted in ${seconds.toFixed(3)} s`);
