// Random review sequences through ts-fsrs, the reference FSRS scheduler, set as the review's
// schedule is set: FSRS-6, the short-term rule on, no learning or relearning steps, no fuzz.
// Writes what each review left for the C++ replay to match:
//   w <21 parameters>                      a parameter set, numbered from 0 in order
//   s <set> <retention> <reviews>          a sequence
//   r <day> <rating> <elapsed> <stability> <difficulty> <recall before> <interval>
//   q <days after the last review> <recall>
// Days are UTC day numbers (days since 1970-01-01); `elapsed` is ts-fsrs's own count.
// Usage: node ts_fsrs_replay.mjs NPM_DIR OUT SEQUENCES SEED
import { createRequire } from 'node:module';
import { writeFileSync } from 'node:fs';
import path from 'node:path';

const [npmDir, out, count, seedText] = process.argv.slice(2);
const require = createRequire(path.join(path.resolve(npmDir), 'package.json'));
const { fsrs, generatorParameters, createEmptyCard, default_w, CLAMP_PARAMETERS } =
    require('ts-fsrs');

// mulberry32: the same sequences on every run.
let state = Number(seedText) >>> 0;
function random() {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}
const between = (low, high) => low + (high - low) * random();

// The defaults, and a few sets drawn within FSRS's ranges, as a fit may leave them.
const sets = [Array.from(default_w)];
const ranges = CLAMP_PARAMETERS(2, true);
for (let i = 0; i < 8; i++) sets.push(ranges.map(([low, high]) => between(low, high)));

const schedulers = new Map();
function scheduler(set, retention) {
    const key = `${set}/${retention}`;
    if (!schedulers.has(key)) {
        schedulers.set(key, fsrs(generatorParameters({
            w: sets[set],
            request_retention: retention,
            enable_short_term: true,
            learning_steps: [],
            relearning_steps: [],
            enable_fuzz: false,
        })));
    }
    return schedulers.get(key);
}

const minute = 60 * 1000;
const day = 24 * 60 * minute;
// Gaps from a minute to ten years, spread evenly on a logarithmic scale within each band.
function gap() {
    const band = random();
    const [low, high] = band < 0.3 ? [minute, day] : band < 0.8 ? [day, 365 * day]
                                                                 : [365 * day, 3650 * day];
    return Math.round(Math.exp(between(Math.log(low), Math.log(high))));
}

const lines = sets.map((w) => `w ${w.join(' ')}`);
for (let n = 0; n < Number(count); n++) {
    const set = random() < 0.7 ? 0 : 1 + Math.floor(random() * (sets.length - 1));
    const retention = Math.round(between(70, 99)) / 100;
    const f = scheduler(set, retention);
    const reviews = 1 + Math.floor(random() * random() * 40);
    lines.push(`s ${set} ${retention} ${reviews}`);
    let time = Date.UTC(2015, 0, 1) + Math.floor(random() * 10 * 365 * day);
    let card = createEmptyCard(new Date(time));
    for (let i = 0; i < reviews; i++) {
        if (i > 0) time += gap();
        const rating = 1 + Math.floor(random() * 3);  // Again, Hard, Good
        const before = card;
        const { card: after, log } = f.next(card, new Date(time), rating);
        const recall = i === 0 ? 1 : f.forgetting_curve(log.elapsed_days, before.stability);
        lines.push(`r ${Math.floor(time / day)} ${rating} ${log.elapsed_days} ${after.stability} ` +
                   `${after.difficulty} ${recall} ${after.scheduled_days}`);
        card = after;
    }
    // The recall a number of whole days after the last review, as ts-fsrs reports it.
    const later = Math.floor(random() * 1000);
    const recall = f.get_retrievability(card, new Date(time + later * day), false);
    lines.push(`q ${later} ${recall}`);
}
writeFileSync(out, lines.join('\n') + '\n');
console.log(`ts-fsrs: ${count} sequences written to ${out}`);
