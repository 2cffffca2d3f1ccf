#!/usr/bin/env python3
"""Parallel runners for scripts/test.

  run_checks.py scenarios --game BIN --root DIR --log-dir DIR --counts FILE
      Plays every tests/scenarios/**/*.scn headless, each with a fresh save
      store. A scenario passes when the game exits with 0, or with N when one
      of the script's first five lines reads "# expect-exit: N".

  run_checks.py fuzz --root DIR --build DIR --artifacts DIR --counts FILE TARGET...
      Runs each libFuzzer executable for a short time on scratch copies of
      its seed folders (corpus/ or seeds/ beside its source, or in
      fuzz/<name>/), so runs never write into the tree.

Both print one line per check, the output of each failed check, and write
"PASSED FAILED" to the counts file.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

EXPECT_EXIT = re.compile(r"^\s*#\s*expect-exit:\s*(-?\d+)\s*$")
HEADER_LINES = 5
TAIL_LINES = 200


@dataclass
class Result:
    name: str
    ok: bool
    detail: str
    seconds: float
    output: str = ""
    notes: list = field(default_factory=list)


def describe_exit(code):
    if code is None:
        return "timed out"
    if code < 0:
        try:
            return f"killed by {signal.Signals(-code).name}"
        except ValueError:
            return f"killed by signal {-code}"
    return f"exit {code}"


def expected_exit(script: Path) -> int:
    try:
        with script.open(encoding="utf-8", errors="replace") as f:
            for _, line in zip(range(HEADER_LINES), f):
                m = EXPECT_EXIT.match(line)
                if m:
                    return int(m.group(1))
    except OSError:
        pass
    return 0


def run(cmd, cwd, env, timeout):
    """Runs cmd in a process group of its own; returns (exit code, or None
    when it ran out of time, and its combined output)."""
    try:
        proc = subprocess.Popen(cmd, cwd=cwd, env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                start_new_session=True)
    except OSError as e:
        return 127, f"cannot start {cmd[0]}: {e}\n"
    try:
        out, _ = proc.communicate(timeout=timeout)
        code = proc.returncode
        suffix = ""
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        out, _ = proc.communicate()
        code = None
        suffix = f"\n[stopped after {timeout} s]\n"
    return code, out.decode("utf-8", errors="replace") + suffix


def tail(text, lines=TAIL_LINES):
    parts = text.splitlines()
    if len(parts) <= lines:
        return text.rstrip("\n")
    return f"[... {len(parts) - lines} earlier lines omitted ...]\n" + "\n".join(parts[-lines:])


def log_name(rel: str) -> str:
    return rel.replace(os.sep, "__") + ".log"


def scenario_check(script: Path, args) -> Result:
    root = Path(args.root)
    rel = str(script.relative_to(root))
    want = expected_exit(script)
    with tempfile.TemporaryDirectory(prefix="convoy-scn-") as tmp:
        env = dict(os.environ)
        env.pop("CONVOY_PREFS", None)
        env["XDG_DATA_HOME"] = os.path.join(tmp, "data")
        env["CONVOY_SOURCE_DIR"] = str(root)
        # Scenarios check the game, not pictures (the window smoke test does):
        # SDL's dummy video driver has no OpenGL, so screenshots are only
        # logged, and no graphics driver runs under the sanitizers here.
        env["SDL_VIDEODRIVER"] = "dummy"
        prefs = os.path.join(tmp, "prefs.sqlite3")
        # In a scratch folder: what a script writes (screenshots) stays out of the tree.
        cmd = [os.path.abspath(args.game), "--headless", "--script", str(script.resolve()), "--prefs", prefs]
        start = time.monotonic()
        code, out = run(cmd, tmp, env, args.timeout)
        took = time.monotonic() - start
    log = Path(args.log_dir) / log_name(rel)
    log.parent.mkdir(parents=True, exist_ok=True)
    log.write_text(out, encoding="utf-8")
    ok = code == want
    detail = describe_exit(code)
    if not ok:
        detail += f", expected exit {want}"
    return Result(rel, ok, detail, took, out, [f"full log: {log}"])


def corpus_dirs(target: Path, args):
    """The seed folders of a fuzz target: corpus/ and seeds/ in its source
    folder (the folder its build output sits in), or in fuzz/<name>/."""
    root = Path(args.root)
    folders = []
    try:
        rel = target.relative_to(Path(args.build).resolve())
        folders.append(root / rel.parent)
    except ValueError:
        pass
    name = target.name
    for stem in (name, name.removesuffix("_fuzz"), name.removeprefix("fuzz_")):
        folders.append(root / "fuzz" / stem)
    found = []
    for folder in folders:
        for sub in ("corpus", "seeds"):
            d = folder / sub
            if d.is_dir() and d.resolve() not in found:
                found.append(d.resolve())
        if found:
            break
    return found


def fuzz_check(target: Path, args) -> Result:
    root = Path(args.root)
    with tempfile.TemporaryDirectory(prefix="convoy-fuzz-") as tmp:
        # libFuzzer adds new inputs to the first folder: all of them are
        # scratch copies, so the tree stays as it is.
        sources = corpus_dirs(target, args)
        work = [Path(tmp) / "corpus"]
        work[0].mkdir()
        for i, source in enumerate(sources):
            copy = Path(tmp) / f"seeds{i}"
            shutil.copytree(source, copy)
            work.append(copy)
        artifacts = Path(tmp) / "artifacts"
        artifacts.mkdir()
        cmd = [str(target), f"-max_total_time={args.time}", f"-timeout={args.unit_timeout}",
               f"-rss_limit_mb={args.rss_limit_mb}", f"-artifact_prefix={artifacts}/",
               "-print_final_stats=1"] + [str(w) for w in work]
        start = time.monotonic()
        code, out = run(cmd, tmp, dict(os.environ), args.time + 120)
        took = time.monotonic() - start
        shown = ", ".join(str(d.relative_to(root)) for d in sources) or "(none, started empty)"
        notes = [f"seeds: {shown}"]
        found = sorted(artifacts.iterdir())
        keep = Path(args.artifacts) / target.name
        shutil.rmtree(keep, ignore_errors=True)
        if found:
            keep.mkdir(parents=True, exist_ok=True)
            for item in found:
                shutil.copy2(item, keep / item.name)
            notes.append(f"crash inputs kept in: {keep}")
    ok = code == 0
    return Result(target.name, ok, describe_exit(code), took, out, notes)


def run_all(items, check, args):
    results = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(check, item, args) for item in items]
        for fut in concurrent.futures.as_completed(futures):
            r = fut.result()
            results.append(r)
            mark = "PASS" if r.ok else "FAIL"
            print(f"{mark}  {r.name}  ({r.detail}, {r.seconds:.1f} s)", flush=True)
    failed = sorted((r for r in results if not r.ok), key=lambda r: r.name)
    for r in failed:
        print(f"\n----- {r.name}: {r.detail} -----")
        for note in r.notes:
            print(note)
        print(tail(r.output))
        print(f"----- end of {r.name} -----", flush=True)
    passed = len(results) - len(failed)
    Path(args.counts).write_text(f"{passed} {len(failed)}\n", encoding="utf-8")
    return 0 if not failed else 1


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = p.add_subparsers(dest="mode", required=True)

    s = sub.add_parser("scenarios")
    s.add_argument("--game", required=True)
    s.add_argument("--root", required=True)
    s.add_argument("--log-dir", required=True)
    s.add_argument("--counts", required=True)
    s.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    s.add_argument("--timeout", type=int, default=300, help="seconds per scenario")

    f = sub.add_parser("fuzz")
    f.add_argument("--root", required=True)
    f.add_argument("--build", required=True, help="the fuzz build folder")
    f.add_argument("--artifacts", required=True)
    f.add_argument("--counts", required=True)
    f.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    f.add_argument("--time", type=int, default=10, help="seconds of fuzzing per target")
    f.add_argument("--unit-timeout", type=int, default=30, help="seconds one input may take")
    f.add_argument("--rss-limit-mb", type=int, default=2048)
    f.add_argument("targets", nargs="*")

    args = p.parse_args()
    args.root = os.path.abspath(args.root)
    if args.mode == "scenarios":
        args.game = os.path.abspath(args.game)
        shutil.rmtree(args.log_dir, ignore_errors=True)
        items = sorted(Path(args.root, "tests", "scenarios").rglob("*.scn"))
        if not items:
            print("no scenario scripts under tests/scenarios")
        return run_all(items, scenario_check, args)
    items = [Path(t).resolve() for t in args.targets]
    return run_all(items, fuzz_check, args)


if __name__ == "__main__":
    sys.exit(main())
