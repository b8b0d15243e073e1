#!/bin/sh
# A stand-in editor for the tests: notes how it was started, waits (bounded)
# for the test to allow it to go on, then adds one record to the file it was given.
if [ -t 0 ] && [ -t 1 ]; then tty=yes; else tty=no; fi
printf 'args:%s\ntty:%s\n' "$*" "$tty" > editor.log
n=0
while [ ! -e editor.go ] && [ "$n" -lt 200 ]; do
  sleep 0.05
  n=$((n + 1))
done
printf '0101 900pm100HBOAdded By Editor\r\n' >> "$1"
