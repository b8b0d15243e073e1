#!/bin/sh
# `reelregs week` on a week of 10,000 showings made as the plan's benchmark
# makes its schedules (plan_bench.cpp: channels each a run of movies of 60 to
# 140 minutes with gaps of 0 to 30 minutes, showings drawn from them at
# random, titles with one to five showings each; here 120 channels over the
# 7 days from today), two recorders:
#   week         the text picture (COLUMNS=132) to /dev/null; goal under 0.2 s
#   week-svg     the SVG image
#   week-plan    the text picture with --plan; goal: plan's time + under 0.05 s
#   plan         `reelregs plan` of the same days, the yardstick of week-plan
#   week-outside the text picture of the same week in a schedule that also
#                holds 500,000 lines of other months: memory stays that of
#                the week's showings (time grows with the lines read)
# Interleaved rounds (bench/rounds.py): median wall time and range, median
# CPU time, peak memory. Usage: bench/week.sh [BUILD_DIR] [ROUNDS]
# (defaults: build, 9)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
. "$HERE/lib.sh"
use_build_dir "${1:-}"
need_in_build -x reelregs
need_in_build -x reelregs-plan
need_tools /usr/bin/time
rounds=${2:-9}
make_work_dir
bin=$BUILD/reelregs

/usr/bin/python3 - "$WORK" <<'PY'
import datetime, os, random, sys
work = sys.argv[1]
rng = random.Random(1)
today = datetime.date.today()
slots = []
for channel in range(120):
    minute = rng.randint(0, 23) * 5
    while minute < 7 * 24 * 60:
        length = rng.randint(12, 28) * 5
        slots.append((minute, length, channel))
        minute += length + rng.randint(0, 6) * 5
rng.shuffle(slots)
slots = slots[:10000]
# Title numbers: runs of one to five showings share one.
names, i, n = [], 0, 0
while i < len(slots):
    count = rng.randint(1, 5)
    names.extend(["Movie %05d" % n] * min(count, len(slots) - i))
    i += count
    n += 1

def record(day, minute, length, channel, title):
    h, m = divmod(minute, 60)
    half = "am" if h < 12 else "pm"
    h12 = h % 12 or 12
    return "%02d%02d%2d%02d%s%d%02d%-3s%s\r\n" % (day.month, day.day, h12, m, half,
                                               length // 60, length % 60, channel, title)

def code(channel):
    return "C%02d" % channel if channel < 100 else "D%02d" % (channel - 100)

week = []
for (minute, length, channel), title in zip(slots, names):
    day = today + datetime.timedelta(days=minute // 1440)
    week.append(record(day, minute % 1440, length, code(channel), title))
with open(os.path.join(work, "WEEK.DAT"), "w") as f:
    f.write("".join(week))
with open(os.path.join(work, "OUTSIDE.DAT"), "w") as f:
    f.write("".join(week))
    for k in range(500000):
        day = today + datetime.timedelta(days=rng.randint(40, 150))
        f.write(record(day, rng.randint(0, 287) * 5, 90, "HBO", "Elsewhere %d" % k))
PY
echo "input: $(wc -l < "$WORK/WEEK.DAT") showings over 7 days; $(wc -l < "$WORK/OUTSIDE.DAT") lines with the others; $rounds interleaved rounds"
"$bin" week -f "$WORK/WEEK.DAT" --tuners 2 --plan | tail -n 1
"$bin" week -f "$WORK/WEEK.DAT" --tuners 2 | wc -l | sed 's/$/ lines of the picture at 132 columns/'
to=$(date -d "+6 days" +%Y-%m-%d)
cd "$WORK"
export COLUMNS=132
/usr/bin/python3 "$HERE/rounds.py" --rounds "$rounds" --against plan \
  "week=$bin week -f WEEK.DAT --tuners 2" \
  "week-svg=$bin week -f WEEK.DAT --tuners 2 --format svg" \
  "week-plan=$bin week -f WEEK.DAT --tuners 2 --plan" \
  "plan=$bin plan -f WEEK.DAT --tuners 2 --from today --to $to 2>/dev/null || [ \$? -eq 1 ]" \
  "week-outside=$bin week -f OUTSIDE.DAT --tuners 2"
