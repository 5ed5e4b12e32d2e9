"""Pools the rounds of one timing: hyperfine's JSON of each round, the same commands in the same order, becomes one
JSON of the same form whose times are all of theirs.
usage: pool_rounds.py OUT ROUND.json [ROUND.json ...]"""
import json
import statistics
import sys

rounds = [json.load(open(path))["results"] for path in sys.argv[2:]]
pooled = []
for results in zip(*rounds):
    times = [t for r in results for t in r["times"]]
    runs = [len(r["times"]) for r in results]
    pooled.append({
        "command": results[0]["command"],
        "mean": statistics.fmean(times),
        "stddev": statistics.stdev(times) if len(times) > 1 else 0.0,
        "median": statistics.median(times),
        "user": sum(r["user"] * n for r, n in zip(results, runs)) / len(times),
        "system": sum(r["system"] * n for r, n in zip(results, runs)) / len(times),
        "min": min(times),
        "max": max(times),
        "times": times,
        "exit_codes": [c for r in results for c in r.get("exit_codes", [])],
        **({"parameters": results[0]["parameters"]} if "parameters" in results[0] else {}),
    })
with open(sys.argv[1], "w") as out:
    json.dump({"results": pooled}, out, indent=2)
