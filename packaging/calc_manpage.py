#!/usr/bin/env python3
"""Writes talvex-calc's manual page from its --help texts, so the page says what the program says.

    calc_manpage.py TALVEX_CALC VERSION DATE OUTPUT

The overview (talvex-calc --help) gives the synopsis, the command list and the exit statuses; each
command's help (talvex-calc COMMAND --help) gives its section: usage, description, options and notes.
"""
import re
import subprocess
import sys


def help_lines(calc, *args):
    done = subprocess.run([calc, *args, "--help"], check=True, capture_output=True, encoding="utf-8")
    return done.stdout.splitlines()


def roff(text):
    """Text as roff reads it literally. A "-" that opens a word is an option's or a minus sign (\\-);
    one inside a word (year-end) is a hyphen and stays."""
    text = text.replace("\\", "\\e")
    text = re.sub(r"(?<!\w)-", r"\\-", text)
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def indent(line):
    return len(line) - len(line.lstrip(" "))


def option_tag(tag):
    """--rate NAME=VALUE: the option in bold, its argument in italics."""
    words = [("\\fB%s\\fR" if w.startswith("-") else "\\fI%s\\fR") % roff(w) for w in tag.split()]
    return " ".join(words)


def overview(lines):
    """The overview's parts: usage lines, other prose, and its titled lists ("commands:" ...) as
    {title: [(first word, text)]}, an entry's deeper-indented lines joined to it."""
    usage, prose, lists, title = [], [], {}, None
    for line in lines:
        if not line.strip():
            continue
        if indent(line) == 0:
            title = None
            if line.lower().startswith("usage:"):
                usage.append(line.split(":", 1)[1].strip())
            elif line.endswith(":"):
                title = line[:-1].lower()
                lists[title] = []
            else:
                prose.append(line)
        elif title and indent(line) == 2:
            word, _, text = line.strip().partition(" ")
            lists[title].append([word, text.strip()])
        elif title and lists[title]:
            lists[title][-1][1] += "\n" + line.strip()
    return usage, prose, lists


def command_section(name, lines):
    """One command's help as a subsection: its usage verbatim, its description, then its options
    (an entry at two spaces opening with "-") and notes (any other text at two spaces)."""
    out = [".SS " + roff(name)]
    usage, rest = [], lines
    if rest and rest[0].lower().startswith("usage:"):
        # Its further lines stay aligned under the first, less the "Usage: " left out.
        start = len(rest[0]) - len(rest[0].split(":", 1)[1].lstrip())
        usage.append(rest[0][start:])
        rest = rest[1:]
        while rest and indent(rest[0]) > 2:
            usage.append(rest[0][min(start, indent(rest[0])):])
            rest = rest[1:]
    if usage:
        out += [".nf", *(roff(u) for u in usage), ".fi"]
    kind = None  # what the previous line opened: prose, option or note
    for line in rest:
        if not line.strip():
            kind = None
            continue
        text = line.strip()
        if indent(line) == 0:
            if kind != "prose":
                out.append(".PP")
            kind = "prose"
            out.append(roff(text))
        elif indent(line) == 2 and text.startswith("-"):
            parts = re.split(r"\s{2,}", text, maxsplit=1)
            out += [".TP", option_tag(parts[0]), *map(roff, parts[1:])]
            kind = "option"
        elif indent(line) == 2 and kind != "note":
            out += [".IP", roff(text)]
            kind = "note"
        else:
            out.append(roff(text))
    return out


def main():
    calc, version, date, output = sys.argv[1:5]
    usage, prose, lists = overview(help_lines(calc))
    commands = lists.get("commands", [])

    page = [
        '.\\" Written by packaging/calc_manpage.py from talvex-calc --help; edit the help texts instead.',
        '.TH TALVEX\\-CALC 1 "%s" "Talvex %s" "User Commands"' % (date, roff(version)),
        ".SH NAME",
        "talvex\\-calc \\- the Talvex calculator's rules on the command line",
        ".SH SYNOPSIS",
        ".nf",
        *map(roff, usage),
        ".fi",
        ".SH DESCRIPTION",
    ]
    for word, text in commands:
        page += [".TP", "\\fB%s\\fR" % roff(word), *map(roff, text.splitlines())]
    if prose:
        page += [".PP", *map(roff, prose)]
    page.append(".SH COMMANDS")
    for word, _ in commands:
        page += command_section(word, help_lines(calc, word))
    for title, entries in lists.items():
        if title == "commands":
            continue
        page.append(".SH " + roff(title.upper()))
        for word, text in entries:
            page += [".TP", roff(word), *map(roff, text.splitlines())]
    page += [
        ".SH FILES",
        ".TP",
        ".I ~/.config/Talvex/registry.reg",
        "The rates saved by the Talvex program, which the commands start from",
        "(\\fB$XDG_CONFIG_HOME/Talvex/registry.reg\\fR when that is set).",
        ".SH SEE ALSO",
        ".BR talvex (1)",
    ]
    with open(output, "w", encoding="utf-8") as f:
        f.write("\n".join(page) + "\n")


if __name__ == "__main__":
    main()
