#!/usr/bin/env python3
"""Mutation testing of the check layer: does the suite fail when the check's code is made wrong?

    scripts/mutate-check.py [FILE.cpp ...] [--workers 5] [--cores 8-14] [--only ID ...] [--list] [--json OUT]
    scripts/mutate-check.py --report OUT   # a saved run judged again by the list of equivalent mutants

Finds mutation sites in the given sources (default check/*.cpp; comments, literals and preprocessor lines are
skipped) and makes one mutant per site and way: a comparison's bound moved or the comparison negated (< <= > >=
== !=), an integer constant +1 and -1, a "+ 1" or "- 1" dropped, each operand of && and || forced true and false,
a "!" dropped, an if's or a ternary's whole condition forced true and false, a loop's condition forced false, a
return, continue or break dropped, a statement that calls, assigns or counts dropped. Each worker is a copy of
the tree under --scratch with its own build (Debug without debug information, the library's own checks on,
a function left without its return value an error). One mutant at a time is applied to a copy's file, and the
STAGES below each rebuild their targets and run their tests under ctest with a memory limit, a stage that runs
over --timeout seconds killed with its whole process group; then the file is restored. Each mutant is reported
killed (by which tests), survived (file:line, the line before and after), build-failed or timed-out; a survivor
that scripts/mutate-check-equivalent.txt lists (with why it changes nothing) is reported as equivalent. Exits 1
when any other mutant survives. Standard library only; the run is pinned to --cores and uses at most those.
"""

from __future__ import annotations

import argparse
import concurrent.futures
import filecmp
import json
import os
import queue
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
EQUIVALENT_LIST = REPO / "scripts" / "mutate-check-equivalent.txt"
# The two stages of a mutant's run: the check's own tests, then (when they all pass) every command line case that
# runs check, pack --image (which asks whether free.ini belongs to the image), apply or demo; not the sound
# commands' render cases. Each stage builds its targets first.
STAGES = [
    (["tonvale_check_tests"], r"^(CheckPatchTest|FreeIniBelongsTest|OutsideStretches|SharedStretches|RitCheck|"
                              r"RingReadback)[A-Za-z]*\."),
    (["tonvale", "tonvale_cli_tests"], r"^(Check|Cli[A-Za-z]*|EndToEnd|Json[A-Za-z]+|BadInput|Fit)\."),
]
TARGETS = [t for targets, _ in STAGES for t in targets]
TEST_FILTER = "|".join(f"({f})" for _, f in STAGES)
SKIPPED_DIRS = {"build", ".git", "node_modules", "out", "demo"}

# --- reading C++ just well enough -------------------------------------------------------------------------

PUNCTUATORS = sorted(["<=>", "<<=", ">>=", "->", "::", "++", "--", "<<", ">>", "<=", ">=", "==", "!=", "&&", "||",
                      "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "..."], key=len, reverse=True)


@dataclass
class Token:
    kind: str  # "id", "num", "punct", "lit"
    text: str
    start: int
    end: int


def tokenize(text: str) -> list[Token]:
    """The tokens of a source outside comments and preprocessor lines; a literal is one token."""
    tokens: list[Token] = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if c == "\n":
            line_start = True
            i += 1
            continue
        if c in " \t\r":
            i += 1
            continue
        if line_start and c == "#":  # a preprocessor line, with its continuations
            while i < n and (text[i] != "\n" or text[i - 1] == "\\"):
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if text.startswith("/*", i):
            i = text.find("*/", i + 2) + 2
            continue
        raw = re.match(r'R"([^(]*)\(', text[i:])
        if raw:  # literals are tokens that no mutation touches
            end = text.find(")" + raw.group(1) + '"', i) + len(raw.group(1)) + 2
            tokens.append(Token("lit", text[i:end], i, end))
            i = end
            continue
        if c in "\"'":
            j = i + 1
            while text[j] != c:
                j += 2 if text[j] == "\\" else 1
            tokens.append(Token("lit", text[i:j + 1], i, j + 1))
            i = j + 1
            continue
        m = re.match(r"[A-Za-z_]\w*", text[i:])
        if m:
            tokens.append(Token("id", m.group(), i, i + m.end()))
            i += m.end()
            continue
        m = re.match(r"(0[xX][0-9A-Fa-f']+|\d[\d']*)([uUlL]*)", text[i:])
        if m:
            tokens.append(Token("num", m.group(), i, i + m.end()))
            i += m.end()
            continue
        p = next((p for p in PUNCTUATORS if text.startswith(p, i)), c)
        tokens.append(Token("punct", p, i, i + len(p)))
        i += len(p)
    return tokens


def matching(tokens: list[Token], k: int) -> int:
    """The index of the bracket that closes the one at k."""
    pairs = {"(": ")", "[": "]", "{": "}"}
    opening, closing, depth = tokens[k].text, pairs[tokens[k].text], 0
    for j in range(k, len(tokens)):
        if tokens[j].text == opening:
            depth += 1
        elif tokens[j].text == closing:
            depth -= 1
            if depth == 0:
                return j
    raise ValueError("unbalanced " + opening)


OPERAND_STOPS = {"&&", "||", "?", ":", ";", ",", "=", "return", "{", "}", "+=", "-="}


def operand_edge(tokens: list[Token], k: int, step: int) -> int:
    """The far token of the operand beside token k: the first of the one ending just before it (step -1), the
    last of the one beginning just after it (step +1)."""
    opening, closing = ("([", ")]") if step > 0 else (")]", "([")
    depth, j = 0, k + step
    while 0 <= j < len(tokens):
        t = tokens[j].text
        if t in opening:
            depth += 1
        elif t in closing:
            if depth == 0:
                break
            depth -= 1
        elif depth == 0 and t in OPERAND_STOPS:
            break
        j += step
    return j - step


@dataclass
class Mutant:
    file: str  # relative to the repository
    start: int  # the replaced characters
    end: int
    replacement: str
    operator: str
    id: str = ""
    line: int = 0
    original_line: str = ""
    mutated_line: str = ""


COMPARISONS = {"<": ["<=", ">="], "<=": ["<", ">"], ">": [">=", "<="], ">=": [">", "<"], "==": ["!="], "!=": ["=="]}
STATEMENT_CALLS = re.compile(r"^(\+\+|--)|^[A-Za-z_]\w*(::[A-Za-z_]\w*)*(\.|->|\(|\[|=|\+=|-=|\+\+|--)")


def statement_mutants(path: str, text: str, tokens: list[Token]) -> list[Mutant]:
    """Statements dropped: return, continue and break, and statements that call, assign or count."""
    mutants = []
    boundary = True  # whether a statement may begin at the next token
    k = 0
    while k < len(tokens):
        t = tokens[k]
        if t.text in ("for", "while", "if", "switch") and k + 1 < len(tokens) and tokens[k + 1].text == "(":
            k = matching(tokens, k + 1) + 1
            boundary = True
            continue
        if t.text in ("{", "}", ";", "else", "do"):
            k += 1
            boundary = True
            continue
        if t.text == "(" or t.text == "[":
            k = matching(tokens, k) + 1
            boundary = False
            continue
        if boundary:
            end = statement_end(tokens, k)
            if end is not None:
                head = "".join(x.text for x in tokens[k:min(end, k + 12)])
                if t.text in ("return", "continue", "break"):
                    mutants.append(Mutant(path, t.start, tokens[end].end, "{}", "drop " + t.text))
                elif t.kind != "num" and STATEMENT_CALLS.match(head) and t.text not in ("const", "auto"):
                    mutants.append(Mutant(path, t.start, tokens[end].end, "{}", "drop statement"))
        boundary = False
        k += 1
    return mutants


def statement_end(tokens: list[Token], k: int) -> int | None:
    """The index of the ';' that ends a statement beginning at k, or None when a block comes first."""
    depth = 0
    for j in range(k, len(tokens)):
        t = tokens[j].text
        if t in "([":
            depth += 1
        elif t in ")]":
            depth -= 1
            if depth < 0:
                return None
        elif depth == 0 and t in "{}":
            return None
        elif depth == 0 and t == ";":
            return j
    return None


def mutants_of(path: str) -> list[Mutant]:
    text = (REPO / path).read_text()
    tokens = tokenize(text)
    found: list[Mutant] = []
    for k, t in enumerate(tokens):
        before = text[t.start - 1] if t.start > 0 else ""
        after = text[t.end] if t.end < len(text) else ""
        if t.kind == "punct" and t.text in COMPARISONS and before == " " and after == " ":
            # Spaced on both sides: a comparison; template brackets never are.
            for other in COMPARISONS[t.text]:
                found.append(Mutant(path, t.start, t.end, other, f"{t.text} to {other}"))
        elif t.kind == "num":
            value = int(t.text.replace("'", "").rstrip("uUlL"), 0)
            suffix = re.sub(r"^[0-9xXa-fA-F']*", "", t.text) if not t.text.lower().startswith("0x") else ""
            for delta in (1, -1):
                if value + delta >= 0:
                    found.append(Mutant(path, t.start, t.end, str(value + delta) + suffix,
                                        f"constant {t.text} to {value + delta}"))
            if value == 1 and k > 0 and tokens[k - 1].text in "+-" and before == " ":
                found.append(Mutant(path, tokens[k - 1].start - 1, t.end, "", f"drop {tokens[k - 1].text} 1"))
        elif t.text in ("&&", "||"):
            for first, last in ((operand_edge(tokens, k, -1), k - 1), (k + 1, operand_edge(tokens, k, +1))):
                for value in ("true", "false"):
                    found.append(Mutant(path, tokens[first].start, tokens[last].end, value,
                                        f"operand of {t.text} to {value}"))
        elif t.text == "!" and k + 1 < len(tokens):
            found.append(Mutant(path, t.start, t.end, "", "drop !"))
        elif t.text in ("if", "while") and k + 1 < len(tokens) and tokens[k + 1].text == "(":
            close = matching(tokens, k + 1)
            first = k + 2
            for j in range(k + 2, close):  # an if's init-statement stays
                if tokens[j].text == ";":
                    first = j + 1
            for value in ("true", "false") if t.text == "if" else ("false",):
                found.append(Mutant(path, tokens[first].start, tokens[close - 1].end, value,
                                    f"{t.text} condition to {value}"))
        elif t.text == "for" and k + 1 < len(tokens) and tokens[k + 1].text == "(":
            close = matching(tokens, k + 1)
            semis = [j for j in range(k + 2, close) if tokens[j].text == ";"]
            if len(semis) == 2 and semis[1] > semis[0] + 1:
                found.append(Mutant(path, tokens[semis[0] + 1].start, tokens[semis[1] - 1].end, "false",
                                    "for condition to false"))
        elif t.text == "?":
            first = operand_edge(tokens, k, -1)
            for value in ("true", "false"):
                found.append(Mutant(path, tokens[first].start, tokens[k - 1].end, value, f"ternary condition to {value}"))
    found += statement_mutants(path, text, tokens)

    unique: dict[tuple[int, int, str], Mutant] = {}
    for m in sorted(found, key=lambda m: (m.start, m.end, m.replacement)):
        if text[m.start:m.end] != m.replacement:
            unique.setdefault((m.start, m.end, m.replacement), m)
    result = list(unique.values())
    for index, m in enumerate(result, 1):
        mutated = text[:m.start] + m.replacement + text[m.end:]
        m.id = f"{Path(path).stem}:{index}"
        m.line = text.count("\n", 0, m.start) + 1
        line_begin = text.rfind("\n", 0, m.start) + 1
        # The lines the mutant touches, each run of blanks and line ends as one blank.
        m.original_line = " ".join(text[line_begin:text.find("\n", m.end)].split())
        m.mutated_line = " ".join(mutated[line_begin:mutated.find("\n", m.start + len(m.replacement))].split())
    return result


# --- running the mutants ----------------------------------------------------------------------------------


def sync_tree(into: Path) -> None:
    """Makes into/ a copy of the repository's sources as they are now, changed files only."""
    for folder, dirs, files in os.walk(REPO):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS]
        rel = Path(folder).relative_to(REPO)
        (into / rel).mkdir(parents=True, exist_ok=True)
        for name in files:
            source, copy = Path(folder) / name, into / rel / name
            if not copy.exists() or not filecmp.cmp(source, copy, shallow=False):
                shutil.copy2(source, copy)
                copy.touch()


def limited_memory(limit: int):
    def apply() -> None:
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


RUNNING: set[int] = set()  # the process groups of the commands running now


def run(command: list[str], cwd: Path, timeout: float, memory: int | None = None) -> tuple[int | None, str]:
    """Runs a command in its own process group; kills the whole group on timeout (the code is then None)."""
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                               errors="replace", start_new_session=True,
                               preexec_fn=limited_memory(memory) if memory else None)
    RUNNING.add(process.pid)
    try:
        out, _ = process.communicate(timeout=timeout)
        return process.returncode, out
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, _ = process.communicate()
        return None, out
    finally:
        RUNNING.discard(process.pid)


def stop_running(signum: int, _frame) -> None:
    """Ends the commands still running, whole groups, when the run is stopped; the next run restores the copies."""
    for group in list(RUNNING):
        try:
            os.killpg(group, signal.SIGKILL)
        except ProcessLookupError:
            pass
    os._exit(128 + signum)


@dataclass
class Worker:
    root: Path
    build_jobs: int
    test_jobs: int
    memory: int
    timeout: float
    build: Path = field(init=False)

    def __post_init__(self) -> None:
        self.build = self.root / "build"

    def prepare(self) -> None:
        sync_tree(self.root)
        # Without debug information and linked by lld: a mutant's rebuild takes a fraction of the time. A
        # function that a mutant lets end without its return value is no program: it fails to build; the library
        # checks its own preconditions, so a mutant that reads an empty optional or past a vector fails loudly.
        code, out = run(["cmake", "-S", str(self.root), "-B", str(self.build), "-G", "Ninja",
                         "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -Werror=return-type -D_GLIBCXX_ASSERTIONS",
                         "-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld", "-DTONVALE_BUILD_GUI=OFF",
                         "-DTONVALE_BUILD_BENCH=OFF"], self.root, 600)
        if code != 0:
            raise RuntimeError(f"configuring {self.root} failed:\n{out}")
        code, out = self.make(jobs=len(os.sched_getaffinity(0)))
        if code != 0:
            raise RuntimeError(f"building {self.root} failed:\n{out[-4000:]}")
        code, out = self.test()
        if code != 0:
            raise RuntimeError(f"the tests fail in {self.root} without a mutant:\n{out[-4000:]}")

    def make(self, targets: list[str] = TARGETS, jobs: int = 0) -> tuple[int | None, str]:
        return run(["ninja", "-C", str(self.build), f"-j{jobs or self.build_jobs}"] + targets, self.root, 900)

    def test(self, test_filter: str = TEST_FILTER) -> tuple[int | None, str]:
        return run(["ctest", "--test-dir", str(self.build), f"-j{self.test_jobs}", "-R", test_filter,
                    "-LE", "unprivileged", "--stop-on-failure", "--no-tests=error"],
                   self.root, self.timeout, self.memory)

    def try_mutant(self, m: Mutant) -> dict:
        path = self.root / m.file
        original = path.read_text()
        path.write_text(original[:m.start] + m.replacement + original[m.end:])
        began = time.monotonic()
        try:
            outcome, detail = "survived", ""
            for targets, test_filter in STAGES:
                code, out = self.make(targets)
                if code != 0:
                    outcome = "build-failed"
                    break
                code, out = self.test(test_filter)
                if code is None:
                    outcome = "timed-out"
                    break
                if code != 0:
                    failed = re.findall(r"\d+ - (\S+) \((\w+)", out)
                    outcome = "timed-out" if failed and all(why == "Timeout" for _, why in failed) else "killed"
                    detail = ", ".join(name for name, _ in failed)
                    break
        finally:
            path.write_text(original)
        return {"outcome": outcome, "by": detail, "seconds": round(time.monotonic() - began, 1)}


def load_equivalent() -> list[tuple[str, str, str, str]]:
    """(file, original line, mutated line, why) from the list of equivalent mutants."""
    entries = []
    if not EQUIVALENT_LIST.exists():
        return entries
    lines = [l for l in EQUIVALENT_LIST.read_text().splitlines() if l.strip() and not l.startswith("#")]
    for l in lines:
        parts = l.split("\t")
        if len(parts) != 4:
            raise SystemExit(f"{EQUIVALENT_LIST}: not four fields parted by tabs: {l}")
        entries.append(tuple(p.strip() for p in parts))
    return entries


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("files", nargs="*", help="sources to mutate, relative to the repository (default check/*.cpp)")
    parser.add_argument("--workers", type=int, default=5)
    parser.add_argument("--cores", default="8-14", help="the cores the run is pinned to (taskset -c)")
    parser.add_argument("--scratch", default="/tmp/mutate-check", help="where the workers' copies are kept")
    parser.add_argument("--timeout", type=float, default=60, help="seconds each stage's test run may take")
    parser.add_argument("--memory", type=int, default=4096, help="MiB of address space each test run may take")
    parser.add_argument("--only", nargs="*", default=[], help="the ids of the mutants to run (FILE-STEM:N)")
    parser.add_argument("--list", action="store_true", help="list the mutants and run none")
    parser.add_argument("--json", help="write every mutant's outcome to this file")
    parser.add_argument("--report", metavar="JSON", help="report the outcomes a run wrote with --json again, judged "
                                                         "by the list of equivalent mutants as it is now; run nothing")
    args = parser.parse_args()
    if args.report:
        saved = json.loads(Path(args.report).read_text())
        fields = {f for f in Mutant.__dataclass_fields__}
        return report([Mutant(**{k: v for k, v in r.items() if k in fields}) for r in saved],
                      {r["id"]: {"outcome": r["outcome"], "by": r["by"]} for r in saved})

    if args.cores and os.environ.get("MUTATE_CHECK_PINNED") != args.cores:
        os.environ["MUTATE_CHECK_PINNED"] = args.cores
        os.execvp("taskset", ["taskset", "-c", args.cores, sys.executable, *sys.argv])
    cores = len(os.sched_getaffinity(0))
    for signum in (signal.SIGINT, signal.SIGTERM):
        signal.signal(signum, stop_running)

    files = args.files or sorted(str(p.relative_to(REPO)) for p in (REPO / "check").glob("*.cpp"))
    mutants = [m for f in files for m in mutants_of(f)]
    if args.only:
        mutants = [m for m in mutants if m.id in set(args.only)]
    if args.list:
        for m in mutants:
            print(f"{m.id}\t{m.file}:{m.line}\t{m.operator}\t{m.mutated_line}")
        return 0

    workers_count = max(1, min(args.workers, cores, len(mutants)))
    build_jobs = max(2, cores // workers_count)
    workers = [Worker(Path(args.scratch) / f"w{i}", build_jobs, max(2, cores // workers_count), args.memory << 20,
                      args.timeout) for i in range(workers_count)]
    started = time.monotonic()
    print(f"{len(mutants)} mutants of {len(files)} files, {workers_count} workers on {cores} cores", flush=True)
    with concurrent.futures.ThreadPoolExecutor(workers_count) as pool:
        for future in [pool.submit(w.prepare) for w in workers]:
            future.result()
    print(f"workers ready after {time.monotonic() - started:.0f} s", flush=True)

    # Each worker takes the next mutant, so that one file's mutants stay together and rebuild little.
    todo: queue.Queue[Mutant] = queue.Queue()
    for m in mutants:
        todo.put(m)
    results: dict[str, dict] = {}
    lock = threading.Lock()

    def drain(worker: Worker) -> None:
        while True:
            try:
                m = todo.get_nowait()
            except queue.Empty:
                return
            outcome = worker.try_mutant(m)
            with lock:
                results[m.id] = outcome
                print(f"[{len(results)}/{len(mutants)}] {m.id} {m.file}:{m.line} {m.operator}: {outcome['outcome']}"
                      + (f" ({outcome['by']})" if outcome["by"] else ""), flush=True)

    with concurrent.futures.ThreadPoolExecutor(workers_count) as pool:
        for future in [pool.submit(drain, w) for w in workers]:
            future.result()

    print(f"\n{len(mutants)} mutants in {time.monotonic() - started:.0f} s")
    if args.json:
        Path(args.json).write_text(json.dumps([{**vars(m), **results[m.id]} for m in mutants], indent=1))
    return report(mutants, results)


def report(mutants: list[Mutant], results: dict[str, dict]) -> int:
    """Prints the outcomes by file, then every mutant that did not build or timed out, then every survivor that
    the list of equivalent mutants does not name; 1 when there is such a survivor."""
    equivalent = load_equivalent()
    counts: dict[str, dict[str, int]] = {}
    survivors = []
    for m in mutants:
        r = results[m.id]
        if r["outcome"] in ("survived", "equivalent"):
            why = next((e[3] for e in equivalent
                        if e[0] == m.file and e[1] == m.original_line and e[2] == m.mutated_line), None)
            r["outcome"], r["by"] = ("equivalent", why) if why is not None else ("survived", "")
            if why is None:
                survivors.append(m)
        per_file = counts.setdefault(m.file, {})
        per_file[r["outcome"]] = per_file.get(r["outcome"], 0) + 1

    for f, c in counts.items():
        print(f"{f}: {sum(c.values())} mutants: " + ", ".join(f"{n} {k}" for k, n in sorted(c.items())))
    for m in mutants:
        if results[m.id]["outcome"] in ("timed-out", "build-failed"):
            print(f"{results[m.id]['outcome']}: {m.id} {m.file}:{m.line}: {m.mutated_line}")
    for m in survivors:
        print(f"SURVIVED {m.id} {m.file}:{m.line} [{m.operator}]\n    was: {m.original_line}\n    now: {m.mutated_line}")
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
