#!/usr/bin/env python3
"""Turns the user manual, Markdown, into one page for the browser.

    manual_html.py MANUAL.md OUT.html

The pictures stay where the manual names them (manual/NAME.png), beside the page. Needs
Python's Markdown (Debian: python3-markdown).
"""
import html
import os
import sys
import tempfile

import markdown

STYLE = """
body { font-family: sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em;
       line-height: 1.45; color: #222; }
img { max-width: 100%; border: 1px solid #ccc; }
pre { background: #f4f4f4; padding: 0.6em; overflow-x: auto; }
code { background: #f4f4f4; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.3em 0.6em; text-align: left; vertical-align: top; }
"""


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: manual_html.py MANUAL.md OUT.html")
    with open(argv[1], encoding="utf-8") as source:
        text = source.read()
    title = next((line[2:].strip() for line in text.splitlines() if line.startswith("# ")),
                 "Manual")
    body = markdown.markdown(text, extensions=["tables", "fenced_code", "toc"],
                             output_format="html5")
    page = ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n"
            f"<body>\n{body}\n</body>\n</html>\n")
    # Written beside the target and renamed, so that a failed run leaves no half page.
    folder = os.path.dirname(os.path.abspath(argv[2]))
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=folder, delete=False,
                                     suffix=".tmp") as out:
        out.write(page)
    os.chmod(out.name, 0o644)
    os.replace(out.name, argv[2])


if __name__ == "__main__":
    main(sys.argv)
