#!/usr/bin/env python3
"""Kills, signals and races against versekit-pack's writes: the probes behind the figures
of docs/reliability.md. Not part of the test suite (a full run takes minutes).

    scripts/probe_writes.py BUILD_DIR [--rounds N] [--seed S] [--ordinary-user]

Everything happens in a temporary folder that is removed afterwards. Run as root, it
probes as root; --ordinary-user runs every versekit-pack as the user nobody (uid 65534) in
a folder that user owns.

1. Signals during every kind of write. Each command is started, and once its temporary
   file appears (after a random extra wait of up to 20 ms, or at a random moment of its
   whole run in every other round), it gets SIGKILL, SIGINT, SIGTERM or SIGHUP. The target
   must then be the old file or the new one byte for byte; after a catchable signal no
   temporary file is left and the exit status is 0 or 128+n (or death by the signal when
   it came before the output was claimed, before anything was written); after SIGKILL,
   check must name
   every temporary file left, and the next write must remove them once they are a minute
   old.
2. Concurrent --append writers: 14 writers add a card each to one pack at once. A writer
   that says it succeeded must find its card in the pack exactly once; in a second series
   each writer tries again until it succeeds, and all 14 cards must be there.
3. Two --force writers making the same new pack at once: never "exists; use --force", and
   the pack is one of the two.
"""
import argparse
import fcntl
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

RECORD = 441
NOBODY = 65534


def record(reference, line):
    fields = [reference.ljust(15)[:15]] + ["\\" + line.ljust(70)[:70]] + ["\\" + " " * 70] * 5
    return "".join(fields).encode("ascii")


def cards_text(prefix, count):
    return "".join(f"{prefix} {n}:1\nverse {n} of {prefix}\n\n" for n in range(1, count + 1))


class Probe:
    def __init__(self, build, ordinary, seed):
        self.binary = os.path.join(build, "versekit-pack")
        self.ordinary = ordinary
        self.random = random.Random(seed)
        self.root = tempfile.mkdtemp(prefix="vk-probe-")
        os.chmod(self.root, 0o755)
        self.dir = os.path.join(self.root, "work")
        self.failures = []
        self.figures = []

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    # ---- files and runs

    def path(self, name):
        return os.path.join(self.dir, name)

    def fresh(self):
        shutil.rmtree(self.dir, ignore_errors=True)
        os.mkdir(self.dir, 0o700)
        self.own(self.dir)

    def own(self, path):
        if self.ordinary:
            os.chown(path, NOBODY, NOBODY, follow_symlinks=False)

    def put(self, name, data):
        if isinstance(data, str):
            data = data.encode()
        with open(self.path(name), "wb") as f:
            f.write(data)
        self.own(self.path(name))

    def get(self, name):
        try:
            with open(self.path(name), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def temporaries(self, folder=None):
        folder = folder or self.dir
        return sorted(n for n in os.listdir(folder) if n.startswith("."))

    def start(self, args, quiet=True, gate=None):
        def as_user():
            os.setgid(NOBODY)
            os.setgroups([])
            os.setuid(NOBODY)

        env = dict(os.environ, HOME=self.dir, XDG_STATE_HOME=os.path.join(self.dir, "state"))
        command = [self.binary] + args
        if gate:
            # Waits while the probe holds the gate's lock, so that writers start at one
            # moment; one that comes late goes straight on.
            command = ["sh", "-c", 'flock -s "$1" true; shift; exec "$@"', "sh", gate] + command
        return subprocess.Popen(
            command,
            cwd=self.dir,
            env=env,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL if quiet else subprocess.PIPE,
            stderr=subprocess.PIPE,
            preexec_fn=as_user if self.ordinary else None,
        )

    def run(self, args):
        p = self.start(args, quiet=False)
        out, err = p.communicate()
        return p.returncode, out.decode(errors="replace"), err.decode(errors="replace")

    def fail(self, what):
        self.failures.append(what)
        print("FAIL:", what, file=sys.stderr)

    # ---- 1. signals during every kind of write

    def writes(self):
        big = cards_text("BIG", 20000)
        pack_a = b"".join(record(f"A {n}:1", f"verse {n}") for n in range(1, 20001))
        pack_b = b"".join(record(f"B {n}:1", f"verse {n}") for n in range(1, 5001))
        damaged = bytearray(pack_a)
        for n in range(0, len(damaged), RECORD * 7):
            damaged[n + 20] = 7
        old = record("OLD 1:1", "the old pack")
        # name, arguments, files it needs, the targets and what each held before
        return [
            ("import --force", ["import", "--force", "-o", "T.PAK", "big.txt"],
             {"big.txt": big}, {"T.PAK": old}),
            ("import --append", ["import", "--append", "-o", "T.PAK", "big.txt"],
             {"big.txt": big}, {"T.PAK": old}),
            ("merge --force", ["merge", "--force", "-o", "T.PAK", "A.PAK", "B.PAK"],
             {"A.PAK": pack_a, "B.PAK": pack_b}, {"T.PAK": old}),
            ("delete", ["delete", "T.PAK", "1", "3", "5"], {}, {"T.PAK": pack_a}),
            ("delete through a link", ["delete", "L.PAK", "2"], {"link": "L.PAK"},
             {"real/T.PAK": pack_a}),
            ("repair --force", ["repair", "--force", "-o", "T.PAK", "D.PAK"],
             {"D.PAK": bytes(damaged)}, {"T.PAK": old}),
            ("due --force", ["due", "--force", "--max", "100000", "--history", "/dev/null",
                             "-o", "T.PAK", "A.PAK"], {"A.PAK": pack_a}, {"T.PAK": old}),
            ("export --force", ["export", "--force", "-f", "json", "-o", "T.json", "A.PAK"],
             {"A.PAK": pack_a}, {"T.json": b"[]\n"}),
            ("split --force", ["split", "--force", "--size", "5000", "A.PAK"],
             {"A.PAK": pack_a}, {f"A-{k}.PAK": old for k in range(1, 5)}),
        ]

    def arrange(self, needs, targets):
        self.fresh()
        for name, data in needs.items():
            if name == "link":
                continue
            self.put(name, data)
        for name, data in targets.items():
            folder = os.path.dirname(self.path(name))
            if not os.path.isdir(folder):
                os.mkdir(folder)
                self.own(folder)
            self.put(name, data)
        if "link" in needs:
            os.symlink("real/T.PAK", self.path(needs["link"]))
            self.own(self.path(needs["link"]))

    def folders_of(self, targets):
        return sorted({os.path.dirname(self.path(t)) for t in targets})

    def all_temporaries(self, targets):
        return [os.path.join(f, n) for f in self.folders_of(targets) for n in self.temporaries(f)]

    def probe_signals(self, rounds):
        signals = [signal.SIGKILL, signal.SIGINT, signal.SIGTERM, signal.SIGHUP]
        totals = {s: {"runs": 0, "cut": 0, "finished": 0, "left": 0, "old": 0, "named": 0,
                      "removed": 0, "early": 0, "failures": 0} for s in signals}
        writes = self.writes()
        kinds = len(writes)
        for name, args, needs, targets in writes:
            self.arrange(needs, targets)
            began = time.monotonic()
            code, _, err = self.run(args)
            duration = time.monotonic() - began
            if code != 0:
                self.fail(f"{name}: the plain run failed: {err}")
                continue
            new = {t: self.get(t) for t in targets}
            for sig in signals:
                for r in range(rounds):
                    self.arrange(needs, targets)
                    p = self.start(args)
                    on_temporary = r % 2 == 0
                    deadline = time.monotonic() + (duration * 3 + 10 if on_temporary else
                                                   self.random.uniform(0, duration))
                    while p.poll() is None and time.monotonic() < deadline:
                        if on_temporary and self.all_temporaries(targets):
                            time.sleep(self.random.uniform(0, 0.02))
                            break
                        time.sleep(0.0002)
                    if p.poll() is None:
                        p.send_signal(sig)
                    p.wait()
                    t = totals[sig]
                    failures = len(self.failures)
                    t["runs"] += 1
                    status = p.returncode
                    if status == 0:
                        t["finished"] += 1
                    else:
                        t["cut"] += 1
                    state = {k: self.get(k) for k in targets}
                    t["old"] += state == targets
                    for k in targets:
                        if state[k] not in (targets[k], new[k]):
                            self.fail(f"{name}, {sig.name}: {k} is neither old nor new "
                                      f"({None if state[k] is None else len(state[k])} bytes)")
                    if "link" in needs and not os.path.islink(self.path(needs["link"])):
                        self.fail(f"{name}, {sig.name}: the link became a file")
                    left = self.all_temporaries(targets)
                    if sig != signal.SIGKILL:
                        # Ended by the signal itself: it came before the output was claimed,
                        # when nothing is written yet and no handler is in place.
                        t["early"] += status == -sig
                        if status not in (0, 128 + sig, -sig):
                            self.fail(f"{name}, {sig.name}: exit status {status}")
                        if left:
                            self.fail(f"{name}, {sig.name}: left {left}")
                    elif left:
                        t["left"] += len(left)
                        named, removed = self.leftovers_found_and_removed(name, args, targets,
                                                                          left)
                        t["named"] += named
                        t["removed"] += removed
                    t["failures"] += len(self.failures) > failures
        for sig in signals:
            t = totals[sig]
            self.figures.append(
                f"{sig.name}: {t['runs']} runs over {kinds} kinds of write, "
                f"{t['cut']} cut short ({t['old']} leaving the old file"
                + (f", {t['early']} before the output was claimed" if sig != signal.SIGKILL
                   else "")
                + f"), {t['finished']} finished before the signal"
                + (f"; {t['left']} temporary files left, {t['named']} of them named by check "
                   f"and {t['removed']} removed by the next write once a minute old"
                   if sig == signal.SIGKILL else "")
                + f"; {t['failures']} runs with a failure")

    def leftovers_found_and_removed(self, name, args, targets, left):
        """How many of the temporary files left check names and the next write removes."""
        named = 0
        for target in targets:
            shown = "L.PAK" if "L.PAK" in args else target
            code, out, _ = self.run(["check", shown])
            for path in left:
                if os.path.dirname(path) != os.path.dirname(self.path(target)) or \
                        not os.path.basename(path).startswith("." + os.path.basename(target)):
                    continue
                if os.path.basename(path) in out:
                    named += 1
                else:
                    self.fail(f"{name}: check {shown} did not name {path}")
        aged = time.time() - 120
        for path in left:
            os.utime(path, (aged, aged), follow_symlinks=False)
        code, _, err = self.run(args)
        if code != 0:
            self.fail(f"{name}: the write after a kill failed: {err}")
        still = self.all_temporaries(targets)
        if still:
            self.fail(f"{name}: the next write left {still}")
        return named, len([p for p in left if p not in still])

    # ---- 2. concurrent --append writers

    def started_together(self, commands):
        gate = os.path.join(self.root, "gate")
        with open(gate, "wb") as held:
            os.chmod(gate, 0o644)
            fcntl.flock(held, fcntl.LOCK_EX)
            procs = [self.start(args, gate=gate) for args in commands]
            time.sleep(0.05)
        return procs

    def probe_appenders(self, runs, writers=14):
        failures = len(self.failures)
        succeeded = refused = lost = 0
        for run in range(runs):
            self.fresh()
            self.put("P.PAK", record("FIRST 1:1", "already there"))
            for w in range(writers):
                self.put(f"c{w}.txt", f"W{w} 1:1\nwriter {w}\n")
            procs = self.started_together(
                [["import", "--append", "-o", "P.PAK", f"c{w}.txt"] for w in range(writers)])
            results = [(p.wait(), p.stderr.read().decode()) for p in procs]
            pack = self.get("P.PAK")
            if len(pack) % RECORD:
                self.fail(f"appenders run {run}: {len(pack)} bytes, not whole records")
            for w, (code, err) in enumerate(results):
                found = pack.count(record(f"W{w} 1:1", f"writer {w}"))
                if code == 0:
                    succeeded += 1
                    if found != 1:
                        lost += 1
                        self.fail(f"appenders run {run}: writer {w} succeeded, card found {found}")
                else:
                    refused += 1
                    if found:
                        self.fail(f"appenders run {run}: writer {w} refused, card found")
                    if "in use by another program" not in err:
                        self.fail(f"appenders run {run}: writer {w}: {err}")
            if not pack.startswith(record("FIRST 1:1", "already there")):
                self.fail(f"appenders run {run}: the first card is gone")
        self.figures.append(f"{writers} --append writers at once, {runs} runs: {succeeded} "
                            f"reported success, {refused} were refused as in use, "
                            f"{lost} successes lost; {len(self.failures) - failures} failures")
        failures = len(self.failures)
        retried_runs = max(1, runs // 5)
        tries = 0
        # A pack of some size, so that each write takes a while and the others queue up.
        base = b"".join(record(f"BASE {n}:1", "a card") for n in range(1, 2001))
        for run in range(retried_runs):
            self.fresh()
            self.put("P.PAK", base)
            for w in range(writers):
                self.put(f"c{w}.txt", f"W{w} 1:1\nwriter {w}\n")
            pending = {w: self.start(["import", "--append", "-o", "P.PAK", f"c{w}.txt"])
                       for w in range(writers)}
            while pending:
                for w, p in list(pending.items()):
                    if p.poll() is None:
                        continue
                    tries += 1
                    if p.returncode == 0:
                        del pending[w]
                    else:
                        time.sleep(self.random.uniform(0, 0.005))
                        pending[w] = self.start(["import", "--append", "-o", "P.PAK",
                                                 f"c{w}.txt"])
                time.sleep(0.0005)
            pack = self.get("P.PAK")
            for w in range(writers):
                found = pack.count(record(f"W{w} 1:1", f"writer {w}"))
                if found != 1:
                    self.fail(f"retrying appenders run {run}: writer {w}'s card found {found}")
            if len(pack) != len(base) + writers * RECORD:
                self.fail(f"retrying appenders run {run}: {len(pack)} bytes")
        self.figures.append(f"{writers} --append writers trying until they succeed, "
                            f"{retried_runs} runs ({tries} tries); "
                            f"{len(self.failures) - failures} failures (a card missing or twice)")

    # ---- 3. two --force writers making one new pack

    def probe_creators(self, runs):
        failures = len(self.failures)
        both = one = 0
        for run in range(runs):
            self.fresh()
            self.put("a.txt", "A 1:1\nfrom a\n")
            self.put("b.txt", "B 1:1\nfrom b\n")
            procs = self.started_together(
                [["import", "--force", "-o", "NEW.PAK", f"{w}.txt"] for w in "ab"])
            results = [(p.wait(), p.stderr.read().decode()) for p in procs]
            pack = self.get("NEW.PAK")
            if pack not in (record("A 1:1", "from a"), record("B 1:1", "from b")):
                self.fail(f"creators run {run}: NEW.PAK is {pack!r:.60}")
            for code, err in results:
                if "use --force" in err:
                    self.fail(f"creators run {run}: {err}")
                if code and "in use by another program" not in err:
                    self.fail(f"creators run {run}: {err}")
            if all(code == 0 for code, _ in results):
                both += 1
            else:
                one += 1
            if self.temporaries():
                self.fail(f"creators run {run}: left {self.temporaries()}")
        self.figures.append(f"two --force writers making one new pack, {runs} runs: both "
                            f"succeeded {both} times, one was refused {one} times; "
                            f"{len(self.failures) - failures} failures")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("--rounds", type=int, default=6, help="per kind of write and signal")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--ordinary-user", action="store_true")
    args = parser.parse_args()
    if args.ordinary_user and os.geteuid() != 0:
        sys.exit("--ordinary-user needs root, to become nobody")
    probe = Probe(os.path.abspath(args.build), args.ordinary_user, args.seed)
    try:
        probe.probe_signals(args.rounds)
        probe.probe_appenders(args.rounds * 5)
        probe.probe_creators(args.rounds * 10)
    finally:
        probe.close()
    who = "as nobody" if args.ordinary_user else f"as uid {os.geteuid()}"
    print(f"versekit-pack write probes {who}, seed {args.seed}:")
    for line in probe.figures:
        print("  " + line)
    print(f"  failures: {len(probe.failures)}")
    sys.exit(1 if probe.failures else 0)


if __name__ == "__main__":
    main()
