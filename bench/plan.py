"""Runs plan_bench on each size, recorder count and seed, the plan and the
greedy choice one after the other (the order moving on each run); prints
one line per size and recorder count. Called by plan.sh:
    plan.py PLAN_BENCH SEEDS SIZE...
"""

import statistics
import subprocess
import sys
import tempfile


def run(bench, size, recorders, seed, what):
    with tempfile.NamedTemporaryFile(prefix="plan-peak-") as peak:
        out = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, bench, str(size),
                              str(recorders), str(seed), what],
                             check=True, capture_output=True, text=True).stdout
        kb = int(open(peak.name).read().split()[-1])
    fields = dict(f.split("=") for f in out.split())
    fields["kb"] = kb
    return fields


def main():
    bench, seeds, sizes = sys.argv[1], int(sys.argv[2]), [int(s) for s in sys.argv[3:]]
    print("%7s %2s %9s  %-22s %6s %8s  %-24s %9s %9s" % (
        "showings", "N", "titles", "plan s: median (range)", "proven", "earliest",
        "kept: plan/greedy (gain)", "plan KB", "greedy KB"))
    turn = 0
    for size in sizes:
        for recorders in range(1, 5):
            plans, greedies = [], []
            for seed in range(1, seeds + 1):
                order = ["plan", "greedy"] if turn % 2 == 0 else ["greedy", "plan"]
                turn += 1
                got = {what: run(bench, size, recorders, seed, what) for what in order}
                plans.append(got["plan"])
                greedies.append(got["greedy"])
            times = [float(p["seconds"]) for p in plans]
            kept = sum(int(p["kept"]) for p in plans)
            greedy = sum(int(g["kept"]) for g in greedies)
            gains = [int(p["kept"]) - int(g["kept"]) for p, g in zip(plans, greedies)]
            titles = statistics.median(int(p["titles"]) for p in plans)
            print("%7d %2d %9d  %7.3f (%.3f-%.3f)%s %3d/%-2d %5d/%-2d  %6d/%-6d (%+d..%+d) %9d %9d" % (
                int(plans[0]["showings"]), recorders, titles, statistics.median(times), min(times),
                max(times), " " * max(0, 6 - len("%.3f" % max(times))),
                sum(int(p["proven"]) for p in plans), seeds,
                sum(int(p["earliest"]) for p in plans), seeds, kept, greedy, min(gains), max(gains),
                statistics.median(p["kb"] for p in plans), statistics.median(g["kb"] for g in greedies)))
            sys.stdout.flush()
            if min(gains) < 0:
                print("  the plan kept fewer titles than greedy on some schedule", file=sys.stderr)


if __name__ == "__main__":
    main()
