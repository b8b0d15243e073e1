#!/usr/bin/python3
"""Writes an XMLTV listings file of about SIZE megabytes (default 100): 60
channels, programmes back to back from the given day on, each with two titles
(English and German), a sub-title, a description, one or two categories and a
length; about one programme in five is a movie.

Usage: make_listings.py FILE [SIZE_MB] [START_YYYYMMDD]"""
import sys

path = sys.argv[1]
size = int(sys.argv[2]) if len(sys.argv) > 2 else 100
start = sys.argv[3] if len(sys.argv) > 3 else "20261224"
limit = size * 1000 * 1000

CHANNELS = [f"ch{n:02d}.example.com" for n in range(60)]
CATEGORIES = [("News",), ("Series", "Drama"), ("Sports",), ("Movie", "Drama"), ("Documentary",)]
WORDS = "the of night return last great city dark summer long river house story man woman".split()

def stamp(minutes):
    # Minutes from the start day at midnight UTC, as an XMLTV time.
    import datetime
    base = datetime.datetime(int(start[:4]), int(start[4:6]), int(start[6:8]))
    t = base + datetime.timedelta(minutes=minutes)
    return t.strftime("%Y%m%d%H%M%S") + " +0000"

with open(path, "w", encoding="utf-8", newline="\n") as out:
    out.write('<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE tv SYSTEM "xmltv.dtd">\n')
    out.write('<tv generator-info-name="make_listings">\n')
    for n, cid in enumerate(CHANNELS):
        out.write(f'  <channel id="{cid}">\n    <display-name>K{n:02d} Channel</display-name>\n'
                  f'    <display-name lang="de">Kanal {n:02d}</display-name>\n  </channel>\n')
    written = out.tell()
    clock = [0] * len(CHANNELS)
    i = 0
    while written < limit:
        c = i % len(CHANNELS)
        length = 30 + (i * 7) % 120
        begin, end = clock[c], clock[c] + length
        clock[c] = end
        cats = CATEGORIES[(i // 7) % len(CATEGORIES)] if i % 5 else CATEGORIES[3]
        title = " ".join(WORDS[(i + k) % len(WORDS)] for k in range(3)).title()
        text = (f'  <programme start="{stamp(begin)}" stop="{stamp(end)}" channel="{CHANNELS[c]}">\n'
                f'    <title lang="en">{title} {i}</title>\n'
                f'    <title lang="de">Die {title} {i}</title>\n'
                f'    <sub-title lang="en">Part {i % 13}</sub-title>\n'
                f'    <desc lang="en">{" ".join(WORDS[(i * k) % len(WORDS)] for k in range(40))} &amp; more.</desc>\n'
                + "".join(f'    <category lang="en">{cat}</category>\n' for cat in cats) +
                f'    <length units="minutes">{length}</length>\n  </programme>\n')
        out.write(text)
        written += len(text.encode())
        i += 1
    out.write("</tv>\n")
