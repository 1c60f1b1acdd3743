#!/usr/bin/env python3
"""Makes bdtally.html, one file that works from anywhere: the page with its
script, the worker's script and the core's wasm (in base64) written into it.

    make_page.py page.html page.js worker.js bdtally_core.wasm bdtally.html
"""

import base64
import sys


def main():
    page, page_js, worker_js, core, out = sys.argv[1:6]
    with open(page, encoding="utf-8") as f:
        html = f.read()
    parts = {}
    for name, path in (("page.js", page_js), ("worker.js", worker_js)):
        with open(path, encoding="utf-8") as f:
            text = f.read()
        # Inside a script element only its end tag ends it.
        if "</script" in text.lower():
            sys.exit("%s holds </script, which would end its element" % path)
        parts[name] = text
    with open(core, "rb") as f:
        parts["core.wasm"] = base64.b64encode(f.read()).decode("ascii")
    for name, text in parts.items():
        mark = "{{%s}}" % name
        if html.count(mark) != 1:
            sys.exit("%s must hold %s once" % (page, mark))
        html = html.replace(mark, text)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(html)


if __name__ == "__main__":
    main()
