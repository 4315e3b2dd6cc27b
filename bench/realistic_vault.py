#!/usr/bin/env python3
"""Large vaults made of notes like a person's, for the window benchmarks' 100,000 and
1,000,000-note vaults (bench/window_frames.py, scripts/bench-report --million).

    realistic_vault.py DIR COUNT [--folders N]   make the vault (kept when DIR/.complete exists)
    realistic_vault.py --check DIR               print its make-up as JSON

The vault is the same every run for a given COUNT and folder count. Its make-up:
- Notes "Folder F/Note I.md", I in 0..COUNT-1, F = I % folders; each 1-4 KB of UTF-8 (sizes
  drawn as 1 KB + 3 KB * u^0.3, so the mean is about 3.4 KB: 1,000,000 notes are about 3.4 GB).
- Each note: a "# Note I" title, one in five with front matter (tags, a date), then two to
  seven "## " sections of paragraphs, bulleted and numbered lists, now and then a task list,
  a quote, a fenced code block or inline code, until the note reaches its size.
- Links: "[[Note I+1]]" (a chain through the vault) and three to eight more to notes drawn at
  random; of those, about one in seven has an alias ("[[Note J|...]]") and one in twenty
  names a heading ("[[Note J#Details]]").
- Tags: "#topicN" (N = I % 50) in every note, and one or two of 40 area tags.
- Words: prose from 180 common English words ("lantern", which the search step types, among
  them) and 30,000 made-up rarer ones, drawn with Zipf-like weights: the common ones are about 60 % of the words, and most
  of the made-up ones are rare.
- Words at known shares, for searches with known hit counts: "budget" in 97 % of notes (every
  note but those with I % 100 < 3), "quarterly" in 10 % (I % 10 == 3), "zeppelin" in 1 %
  (I % 100 == 7), "xylograph" in 0.1 % (I % 1000 == 11). No other text holds these words.
"""
import argparse
import json
import pathlib
import random
import re
import shutil
import sys

COMMON = """the of and to in is that for it as with was on be at by this had not are but from or
have an they which one you were all we when there can more if no out so said what up its about
into than them only other new some could time these two may first then do any like my now over
such our man me even most made after also did many before must through back years where much
your way well down should because each just those people how too little state good very make
world still own see men work long get here between both life being under never day same another
know while last might us great old year off come since against go came right used take three
lantern river stone garden paper window harbor meadow signal copper field thread winter summit
plan meeting project review draft idea team week report task client design""".split()
FLAGGED = {"budget": lambda i: i % 100 >= 3, "quarterly": lambda i: i % 10 == 3,
           "zeppelin": lambda i: i % 100 == 7, "xylograph": lambda i: i % 1000 == 11}
SYLLABLES = ("ka ra mo li ten sor vel dan pri lo mu sen tor qua fi nel dor ba shi ver "
             "cam ple ro tis gan hu mer zo lin per").split()
AREAS = [f"area/{a}" for a in (
    "home work health travel books film music garden kitchen money family friends ideas "
    "reading writing research code design hiring sales support legal ops finance school "
    "language sport cycling running climbing photos art history science maths physics "
    "biology chemistry space weather").split()]
HEADINGS = ("Details", "Context", "Notes", "Next steps", "Questions", "Decisions", "Links",
            "Summary", "Open points", "References", "Log", "Ideas")


def vocabulary(rng):
    """The words prose is drawn from, with cumulative Zipf-like weights."""
    made = set()
    while len(made) < 30_000:
        word = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 4)))
        if word not in FLAGGED and word not in COMMON:
            made.add(word)
    made = sorted(made)
    rng.shuffle(made)
    words = COMMON + made
    cumulative, total = [], 0.0
    for rank in range(len(words)):
        total += 1.0 / (rank + 2) ** 1.1
        cumulative.append(total)
    return words, cumulative


def sentence_pool(rng, size=40_000):
    words, cumulative = vocabulary(rng)
    pool = []
    for _ in range(size):
        picked = rng.choices(words, cum_weights=cumulative, k=rng.randint(6, 18))
        pool.append(picked[0].capitalize() + " " + " ".join(picked[1:]) + ".")
    return pool


class Notes:
    def __init__(self, count, seed=None):
        self.count = count
        self.rng = random.Random(count if seed is None else seed)
        self.pool = sentence_pool(self.rng)

    def link(self, i):
        rng = self.rng
        j = rng.randrange(self.count)
        roll = rng.random()
        if roll < 0.15:
            return f"[[Note {j}|{rng.choice(COMMON)} {rng.choice(COMMON)}]]"
        if roll < 0.20:
            return f"[[Note {j}#Details]]"
        return f"[[Note {j}]]"

    def paragraph(self, sentences):
        return " ".join(self.rng.choices(self.pool, k=sentences))

    def text(self, i):
        rng, pool = self.rng, self.pool
        target = int(1024 + 3072 * rng.random() ** 0.3)
        areas = rng.sample(AREAS, rng.randint(1, 2))
        flagged = [w for w, holds in FLAGGED.items() if holds(i)]
        parts = []
        if rng.random() < 0.2:
            parts.append(f"---\ntags: [{', '.join(areas)}]\ncreated: 2024-{1 + i % 12:02d}-{1 + i % 28:02d}\n---\n\n")
        parts.append(f"# Note {i}\n\n")
        # The first paragraph carries the chain's link, the tags and the flagged words.
        lead = self.paragraph(rng.randint(2, 4))
        extra = " ".join(f"The {w} came up again." for w in flagged)
        parts.append(f"{lead} {extra} Follows from [[Note {(i + 1) % self.count}]]. "
                     f"#topic{i % 50} {' '.join('#' + a for a in areas)}\n\n".replace("  ", " "))
        links = [self.link(i) for _ in range(rng.randint(3, 8))]
        size = sum(len(p) for p in parts)
        kinds = ("para", "bullets", "numbered", "para", "tasks", "quote", "code", "para")
        section = 0
        while size < target - 120:
            heading = ""
            if section == 0 or rng.random() < 0.3:
                heading = f"## {HEADINGS[(i + section) % len(HEADINGS)]}\n\n"
            section += 1
            kind = rng.choice(kinds)
            if kind == "para":
                body = self.paragraph(rng.randint(2, 5))
                if links:
                    body += f" See {links.pop()}."
                piece = body + "\n\n"
            elif kind in ("bullets", "numbered", "tasks"):
                lines = []
                for n in range(rng.randint(2, 6)):
                    item = rng.choice(pool)
                    if links and rng.random() < 0.4:
                        item += f" {links.pop()}"
                    mark = {"bullets": "-", "numbered": f"{n + 1}.", "tasks": rng.choice(("- [ ]", "- [x]"))}[kind]
                    lines.append(f"{mark} {item}")
                piece = "\n".join(lines) + "\n\n"
            elif kind == "quote":
                piece = f"> {self.paragraph(2)}\n\n"
            else:
                name = rng.choice(COMMON)
                piece = f"Run `{name} --{rng.choice(COMMON)}` first:\n\n```\n{name} = {rng.randint(0, 999)}\n```\n\n"
            piece = heading + piece
            if size + len(piece) > 4096 - 12 - sum(len(l) + 2 for l in links):
                break
            parts.append(piece)
            size += len(piece)
        if links:
            parts.append("Related: " + ", ".join(links) + "\n")
        text = "".join(parts)
        if len(text.encode()) < 1024:
            text += self.paragraph(12)[: 1100 - len(text)] + "\n"
        return text


def make_vault(folder, count, folders=100):
    """Makes the vault in `folder` once: a folder with .complete is kept as it stands."""
    folder = pathlib.Path(folder)
    if (folder / ".complete").exists():
        return folder
    shutil.rmtree(folder, ignore_errors=True)
    for f in range(folders):
        (folder / f"Folder {f}").mkdir(parents=True)
    notes = Notes(count)
    for i in range(count):
        (folder / f"Folder {i % folders}" / f"Note {i}.md").write_text(notes.text(i), encoding="utf-8")
    (folder / ".complete").write_text("")
    return folder


def make_up(folder):
    """What a vault holds: note count, sizes, word shares, links and tags per note."""
    sizes, holding, links, tags, headings = [], {w: 0 for w in FLAGGED}, 0, 0, 0
    word = re.compile(r"\b(" + "|".join(FLAGGED) + r")\b")
    for path in pathlib.Path(folder).glob("*/*.md"):
        data = path.read_bytes()
        text = data.decode("utf-8")
        sizes.append(len(data))
        for w in set(word.findall(text)):
            holding[w] += 1
        links += text.count("[[")
        tags += len(re.findall(r"(?:^|\s)#[A-Za-z]", text))
        headings += len(re.findall(r"^#{1,6} ", text, re.M))
    n = max(1, len(sizes))
    return {"notes": len(sizes), "bytes": sum(sizes), "min_bytes": min(sizes, default=0),
            "max_bytes": max(sizes, default=0), "mean_bytes": round(sum(sizes) / n),
            "share": {w: round(c / n, 4) for w, c in holding.items()},
            "links_per_note": round(links / n, 2), "tags_per_note": round(tags / n, 2),
            "headings_per_note": round(headings / n, 2)}


def main():
    p = argparse.ArgumentParser()
    p.add_argument("folder")
    p.add_argument("count", type=int, nargs="?")
    p.add_argument("--folders", type=int, default=100)
    p.add_argument("--check", action="store_true")
    args = p.parse_args()
    if not args.check:
        if args.count is None:
            p.error("COUNT is needed to make a vault")
        make_vault(args.folder, args.count, args.folders)
    json.dump(make_up(args.folder), sys.stdout, indent=1)
    print()
    return 0


if __name__ == "__main__":
    sys.exit(main())
