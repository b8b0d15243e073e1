"""Runs plan_bench on each size, recorder count and seed: the plan and CBC
alone one after the other (the order moving on each run), each pinned to
one core; prints one line per size and recorder count. Called by plan.sh:
    plan.py PLAN_BENCH CPU SEEDS SIZE...
"""

import statistics
import subprocess
import sys
import tempfile


def run(bench, cpu, size, recorders, seed, what):
    with tempfile.NamedTemporaryFile(prefix="plan-peak-") as peak:
        out = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name, "taskset", "-c", cpu,
                              bench, str(size), str(recorders), str(seed), what],
                             check=True, capture_output=True, text=True).stdout
        kb = int(open(peak.name).read().split()[-1])
    fields = dict(f.split("=") for f in out.split())
    fields["kb"] = kb
    return fields


def median_worst(runs, key, scale=1.0):
    values = [float(r[key]) * scale for r in runs]
    return statistics.median(values), max(values)


def main():
    bench, cpu, seeds, sizes = sys.argv[1], sys.argv[2], int(sys.argv[3]), [int(s) for s in sys.argv[4:]]
    print("%8s %2s %6s | %-20s %6s %8s %13s | %-20s %6s %13s | %s" % (
        "showings", "N", "titles", "plan s: median (worst)", "proven", "earliest", "peak MB",
        "CBC s: median (worst)", "proven", "peak MB", "titles kept: plan / greedy"))
    turn = 0
    for size in sizes:
        for recorders in range(1, 5):
            plans, cbcs = [], []
            for seed in range(1, seeds + 1):
                order = ["plan", "cbc"] if turn % 2 == 0 else ["cbc", "plan"]
                turn += 1
                got = {what: run(bench, cpu, size, recorders, seed, what) for what in order}
                plans.append(got["plan"])
                cbcs.append(got["cbc"])
                if int(got["cbc"]["proven"]) and int(got["plan"]["proven"]) and \
                        got["cbc"]["kept"] != got["plan"]["kept"]:
                    print("  seed %d: CBC alone proves %s titles, the plan %s" % (
                        seed, got["cbc"]["kept"], got["plan"]["kept"]), file=sys.stderr)
            pm, pw = median_worst(plans, "seconds")
            cm, cw = median_worst(cbcs, "seconds")
            pkm, pkw = median_worst(plans, "kb", 1 / 1024)
            ckm, ckw = median_worst(cbcs, "kb", 1 / 1024)
            print("%8d %2d %6d | %8.3f (%8.3f)  %3d/%-2d %4d/%-2d %6.1f/%6.1f | %8.3f (%8.3f)  %3d/%-2d %6.1f/%6.1f | %d / %d" % (
                int(plans[0]["showings"]), recorders, statistics.median(int(p["titles"]) for p in plans),
                pm, pw, sum(int(p["proven"]) for p in plans), seeds,
                sum(int(p["earliest"]) for p in plans), seeds, pkm, pkw,
                cm, cw, sum(int(c["proven"]) for c in cbcs), seeds, ckm, ckw,
                sum(int(p["kept"]) for p in plans), sum(int(p["greedy"]) for p in plans)))
            sys.stdout.flush()


if __name__ == "__main__":
    main()
