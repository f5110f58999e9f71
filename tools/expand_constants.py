#!/usr/bin/python3
"""Expands script constant lists written in this notation into one registration per line.

    - `PREFIX_`: NAME 0; from 1 upward: A, B, `WHOLE_NAME`; then `OTHER_`: C 5
    | `AfterClass` (in the class table) | from 0 upward: `X`, `Y` |

An entry names a prefix in backticks and its parts; "from N upward: A, B" counts up from N; a
name written whole in backticks is used as it stands; "then `PREFIX_`:" switches the prefix.
Bullets are registered first, then the table rows in order; a row marked "(in the class table)"
goes into the table of the class its first column names, any other into the global table.

usage: expand_constants.py FILE HEADING
Reads the "**Interfaces**" part of the markdown section whose heading contains HEADING.
output: lines "<table> <name> <value> <after>": table "_G" or a class name, after "-" for the
bullets or the class the row follows.
"""
import re
import sys


def section(path, heading):
    lines, inside, part = [], False, ""
    for line in open(path, encoding="utf-8"):
        if line.startswith("# "):
            if inside:
                break
            inside = heading in line
        elif inside and line.startswith("**"):
            part = line.strip()
        elif inside and part == "**Interfaces**":
            lines.append(line.rstrip("\n"))
    if not lines:
        sys.exit("no section with heading %r" % heading)
    return lines


def expand(text):
    """The (name, value) pairs of one entry, in order."""
    text = re.sub(r"\((flags|no constant[^)]*)\)", "", text)
    prefix, out = "", []

    def name(token):
        token = token.strip()
        whole = re.fullmatch(r"`([^`]+)`", token)
        return whole.group(1) if whole else prefix + token

    for segment in text.split(";"):
        segment = segment.strip()
        segment = re.sub(r"^then\s+", "", segment)
        m = re.match(r"`([A-Za-z0-9_]+)`:\s*(.*)$", segment)
        if m:
            prefix, segment = m.group(1), m.group(2).strip()
        m = re.match(r"from (-?\d+) upward:\s*(.*)$", segment)
        if m:
            value = int(m.group(1))
            for token in m.group(2).split(","):
                out.append((name(token), value))
                value += 1
            continue
        for pair in segment.split(","):
            pair = pair.strip()
            if not pair:
                continue
            m = re.fullmatch(r"(`[^`]+`|[A-Za-z0-9_]+)\s+(-?\d+)", pair)
            if not m:
                sys.exit("cannot read %r in %r" % (pair, text))
            out.append((name(m.group(1)), int(m.group(2))))
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    for line in section(sys.argv[1], sys.argv[2]):
        bullet = re.match(r"- (`.*)$", line)
        row = re.match(r"\| `([A-Za-z0-9_]+)`( \(in the class table\))? \| (.*) \|$", line)
        if bullet:
            for n, v in expand(bullet.group(1)):
                print("_G", n, v, "-")
        elif row:
            table = row.group(1) if row.group(2) else "_G"
            for n, v in expand(row.group(3)):
                print(table, n, v, row.group(1))


if __name__ == "__main__":
    main()
