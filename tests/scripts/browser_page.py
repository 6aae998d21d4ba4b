#!/usr/bin/env python3
"""The text side of browser_page_test.sh (run, not sourced).

  browser_page.py text NOVEL OUT      a novel with a paragraph on each line, in Windows Latin-1, lines
                                      ended by LF (every third by CR LF): the text file to convert
  browser_page.py page HTML OUT       the page the program wrote, inside a page that declares
                                      windows-1252, with a script that leaves the text the browser
                                      shows in <pre id="shown">, percent-encoded
  browser_page.py compare DOM TEXT    the text in the browser's DOM against the text that went in,
                                      letter for letter; the browser folds runs of blanks, so both are
                                      compared with blanks folded and each line trimmed
"""
import re
import sys
import urllib.parse

CODEPAGE = "cp1252"


def paragraphs(novel):
    """The novel's lines joined into paragraphs: a paragraph ends at an empty line, or at a short line
    that ends a sentence (the novel is wrapped at about 80 characters)."""
    result, current = [], []
    for line in novel.split("\n"):
        line = line.strip()
        if line:
            current.append(line)
        if current and (not line or (len(line) < 60 and re.search(r"[.!?:»”]$", line))):
            result.append(" ".join(current))
            current = []
    if current:
        result.append(" ".join(current))
    return result


def make_text(novel_path, out_path):
    with open(novel_path, encoding="utf-8") as f:
        lines = paragraphs(f.read())
    ends = ["\n", "\n", "\r\n"]
    with open(out_path, "wb") as f:
        for i, line in enumerate(lines):
            f.write((line + ends[i % 3]).encode(CODEPAGE))
    longest = max(len(line) for line in lines)
    print(f"{len(lines)} paragraph lines, {sum(1 for l in lines if len(l) > 255)} longer than 255 "
          f"characters, the longest {longest}")


PAGE_START = b'<!DOCTYPE html>\n<html><head><meta charset="windows-1252"><title>page</title></head><body>\n'
PAGE_END = b"""
<script>
var shown = document.body.innerText;
var pre = document.createElement("pre");
pre.id = "shown";
pre.textContent = encodeURIComponent(shown);
document.body.replaceChildren(pre);
</script>
</body></html>
"""


def make_page(html_path, out_path):
    with open(html_path, "rb") as f:
        written = f.read()
    with open(out_path, "wb") as f:
        f.write(PAGE_START + written + PAGE_END)


def folded(text):
    # HTML's blanks only: a no-break space is a letter of the text.
    lines = [re.sub(r"[ \t\f]+", " ", line).strip(" \t\f") for line in text.replace("\r\n", "\n").replace("\r", "\n").split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    while lines and not lines[0]:
        lines.pop(0)
    return "\n".join(lines)


def compare(dom_path, text_path):
    with open(dom_path, encoding="utf-8", errors="replace") as f:
        dom = f.read()
    found = re.search(r'<pre id="shown">([^<]*)</pre>', dom)
    if not found:
        print("the browser's page holds no shown text; its DOM begins:", dom[:300])
        return 1
    shown = folded(urllib.parse.unquote(found.group(1)))
    with open(text_path, "rb") as f:
        went_in = folded(f.read().decode(CODEPAGE))
    if shown == went_in:
        print(f"the browser shows the {len(went_in)} characters that went in, {went_in.count(chr(10)) + 1} lines")
        return 0
    at = next((i for i, (a, b) in enumerate(zip(shown, went_in)) if a != b), min(len(shown), len(went_in)))
    print(f"the browser shows {len(shown)} characters, {len(went_in)} went in; first difference at {at}:")
    print("  shown:   ", repr(shown[max(0, at - 60):at + 60]))
    print("  went in: ", repr(went_in[max(0, at - 60):at + 60]))
    return 1


if __name__ == "__main__":
    command, first, second = sys.argv[1:4]
    if command == "text":
        make_text(first, second)
    elif command == "page":
        make_page(first, second)
    elif command == "compare":
        sys.exit(compare(first, second))
    else:
        sys.exit(f"unknown command {command}")
