#!/usr/bin/python3
"""Writes licence_corpus.tsv: real licence expressions (the License fields of Debian copyright
files on this machine and the licence fields of the npm test packages), and broken forms of
some of them, with what Debian's
python3-license-expression makes of them: whether it parses the expression and its licence
keys in order. Run from the checkout: ui/pages/open_source/tests/data/make_licence_corpus.py
"""

import glob
import json
import os

from license_expression import Licensing, ExpressionError

here = os.path.dirname(os.path.abspath(__file__))
expressions = set()
for path in glob.glob("/usr/share/doc/*/copyright"):
    try:
        for line in open(path, encoding="utf-8", errors="replace"):
            if line.startswith("License:"):
                value = line[len("License:"):].strip()
                if value and "\t" not in value and len(value) < 120:
                    expressions.add(value)
    except OSError:
        pass
for path in glob.glob(os.path.join(here, "../../../../../third_party/npm/node_modules/**/package.json"), recursive=True):
    try:
        value = json.load(open(path)).get("license")
    except (OSError, ValueError):
        continue
    if isinstance(value, str):
        expressions.add(value.strip())

# Broken forms of real expressions, so that refusals are compared too.
real = sorted(e for e in expressions if " OR " in e or " AND " in e)[:40]
for e in real:
    expressions.update({e + " OR", "AND " + e, "(" + e, e + ")", e.replace(" OR ", " OR OR ", 1),
                        "(" + e + ")", e + " WITH", "()", "( )"})

licensing = Licensing()
with open(os.path.join(here, "licence_corpus.tsv"), "w", encoding="utf-8") as out:
    out.write("# expression\tparsed by license_expression\tits licence keys, in order\n")
    for expression in sorted(expressions):
        try:
            parsed = licensing.parse(expression, simple=False)
            ok = parsed is not None
            keys = licensing.license_keys(parsed, unique=False) if ok else []
        except ExpressionError:
            ok, keys = False, []
        except Exception:
            ok, keys = False, []
        out.write(f"{expression}\t{1 if ok else 0}\t{'|'.join(keys)}\n")
