"""The yardstick of a large import: text cards (a reference line, verse lines, blank
lines between) wrapped into six lines of 70 and written as 441-byte code page 437 records,
as versekit-pack import does. Usage: reflow_baseline.py IN.txt OUT.PAK"""
import sys


def records(text):
    for card in text.split("\n\n"):
        lines = [l for l in card.split("\n") if l.strip() and not l.startswith("#")]
        if not lines:
            continue
        reference, words, wrapped = lines[0].rstrip(), " ".join(lines[1:]).split(), []
        for word in words:
            if wrapped and len(wrapped[-1]) + 1 + len(word) <= 70:
                wrapped[-1] += " " + word
            else:
                wrapped.extend(word[i:i + 70] for i in range(0, len(word), 70))
        if len(reference) > 15 or len(wrapped) > 6 or not wrapped:
            sys.exit("refused: " + reference)
        wrapped += [""] * (6 - len(wrapped))
        yield (reference.ljust(15) + "".join("\\" + l.ljust(70) for l in wrapped)).encode("cp437")


with open(sys.argv[1], encoding="utf-8") as text, open(sys.argv[2], "wb") as pack:
    pack.write(b"".join(records(text.read())))
