# Reads theme files with Python's tomllib and prints, for each file, one line per colour:
# "file<TAB>key<TAB>value", part tables as "part/name"; "file<TAB>=name<TAB>value" for the name.
import sys
import tomllib

for path in sys.argv[1:]:
    with open(path, "rb") as f:
        doc = tomllib.load(f)
    print(f"{path}\t=name\t{doc.get('name', '')}")
    for key, value in doc.get("colors", {}).items():
        if isinstance(value, dict):
            for name, v in value.items():
                print(f"{path}\t{key}/{name}\t{v}")
        else:
            print(f"{path}\t{key}\t{value}")
    for key, value in doc.get("opacity", {}).items():
        print(f"{path}\t~{key}\t{float(value)!r}")
