# Reads lines "f<TAB>unix seconds<TAB>pattern" or "p<TAB>text<TAB>pattern" on stdin and writes
# one result line each: the local time through time.strftime, or the parsed date as
# YYYY-MM-DD (or "-" when it does not parse). TZ comes from the environment.
import datetime
import sys
import time

time.tzset()
for line in sys.stdin:
    kind, value, pattern = line.rstrip("\n").split("\t")
    if kind == "f":
        print(time.strftime(pattern, time.localtime(int(value))).replace("\n", "\\n").replace("\t", "\\t"))
    elif kind == "i":
        try:
            print(int(datetime.datetime.fromisoformat(value).timestamp()))
        except ValueError:
            print("-")
    else:
        try:
            print(datetime.datetime.strptime(value, pattern).date().isoformat())
        except ValueError:
            print("-")
