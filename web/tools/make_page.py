#!/usr/bin/env python3
"""Makes bdtally.html, one file that works from anywhere: the page with a script
for each of its entry modules (the page's own and each worker's) and the core's
wasm (in base64) written into it.

    make_page.py --root web views/page.html bdtally_core.wasm bdtally.html \\
        --modules app/main.js page/bridge.js ... \\
        --script page=app/main.js --script run-worker=worker/run_worker.js ...

The page holds {{page}}, {{run-worker}}, ... and {{core.wasm}} once each: the
script made from each entry, and the core.

The modules are plain ES modules, each a file with one job, named by their
paths from the root. A script element can hold only one, so a script is its
entry and every module it imports, each written into it as a function that
gives its exports, after the modules it imports:

    import { a, b as c } from "../core/x.js";   becomes   const { a, b: c } = modules["core/x.js"];
    export function f() ...                     becomes   function f() ...  (and f is given)

Only these forms of import and export are taken; any other is refused, as is a
module that imports itself through others. Every script is strict, as modules
are. `</script` (in a string, a template or a regular expression) is written
`<\\/script`, the same text there, so that it does not end the element.

Every module imported must be listed, and every one listed imported by an
entry: the list is what the build knows the page is made of.
"""

import argparse
import base64
import os
import posixpath
import re
import sys

IMPORT = re.compile(r'^import\s*\{([^}]*)\}\s*from\s*"(\.\.?/[\w./-]+\.js)";[ \t]*$', re.M)
EXPORT = re.compile(r"^export\s+(?:async\s+)?(function\*?|const|let|class)\s+([A-Za-z_$][\w$]*)")
SCRIPT_END = re.compile(r"</(script)", re.I)
MARK = re.compile(r"\{\{([\w.-]+)\}\}")


class Refused(Exception):
    """A module or a page that cannot be made into the page, and why."""


def module_body(root, name):
    """The module `name` (its path from `root`) as the body of a function, the
    names of the modules it imports and what it exports."""
    path = os.path.join(root, name)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    imports, exports, lines = [], [], []

    def taken(found):
        names = []
        for item in filter(None, (n.strip() for n in found.group(1).split(","))):
            parts = item.split()
            if len(parts) == 1:
                names.append(parts[0])
            elif len(parts) == 3 and parts[1] == "as":
                names.append("%s: %s" % (parts[0], parts[2]))
            else:
                raise Refused("%s: `%s` is not a name to import" % (path, item))
        imported = posixpath.normpath(posixpath.join(posixpath.dirname(name), found.group(2)))
        imports.append(imported)
        # As many lines as the import had, so that later lines keep their numbers.
        return 'const { %s } = modules["%s"];' % (", ".join(names), imported) + \
            "\n" * found.group(0).count("\n")

    text = IMPORT.sub(taken, text)
    for number, line in enumerate(text.splitlines(), 1):
        found = EXPORT.match(line)
        if found:
            exports.append(found.group(2))
            lines.append(line[len("export "):])
            continue
        if re.match(r"^\s*(import|export)\b", line):
            raise Refused("%s:%d: only `import { ... } from \"./x.js\";` (or \"../y/x.js\") and "
                          "`export function|const|let|class` are taken: %s" % (path, number, line.strip()))
        lines.append(line)
    return imports, exports, SCRIPT_END.sub(r"<\\/\1", "\n".join(lines))


def script(root, entry, listed):
    """The script of module `entry` and all it imports, each after the modules
    it imports; `listed` is the set of the modules that may be imported. Gives
    the script and the names of the modules in it."""
    done = {}  # name -> its part of the script, in the order written
    going = []  # the modules whose imports are being written, each importing the next

    def add(name, imported_by):
        if name in done:
            return
        if name in going:
            raise Refused("%s imports itself: %s" % (name, " -> ".join(going[going.index(name):] + [name])))
        if name not in listed:
            raise Refused("%s imports %s, which is not one of the modules listed" % (imported_by, name))
        going.append(name)
        imports, exports, body = module_body(root, name)
        for wanted in imports:
            add(wanted, name)
        going.pop()
        done[name] = '// ---- %s ----\nmodules["%s"] = (() => {\n%s\nreturn { %s };\n})();' % (
            name, name, body, ", ".join(exports))

    add(entry, "the list of scripts")
    parts = ['"use strict";', "const modules = {};"] + list(done.values())
    return "\n".join(parts) + "\n", set(done)


def make_page(root, html, scripts, modules, core):
    """The page `html` with the script of each entry of `scripts` ({ mark:
    entry }) and the base64 of `core` in place of their marks."""
    listed = set(modules)
    parts = {"core.wasm": base64.b64encode(core).decode("ascii")}
    used = set()
    for mark, entry in scripts.items():
        parts[mark], names = script(root, entry, listed)
        used |= names
    if listed - used:
        raise Refused("no script imports %s" % ", ".join(sorted(listed - used)))
    for mark in parts:
        if html.count("{{%s}}" % mark) != 1:
            raise Refused("the page must hold {{%s}} once" % mark)
    unknown = set(MARK.findall(html)) - set(parts)
    if unknown:
        raise Refused("the page holds %s, which nothing fills" % ", ".join(sorted(unknown)))
    # One pass, so that nothing written in is taken for a mark.
    return MARK.sub(lambda found: parts[found.group(1)], html)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", required=True, help="the folder the modules are named from")
    parser.add_argument("--modules", nargs="+", required=True, help="every module of the page's scripts")
    parser.add_argument("--script", action="append", required=True, metavar="MARK=ENTRY",
                        help="the script for {{MARK}}: the module ENTRY and all it imports")
    parser.add_argument("page")
    parser.add_argument("core")
    parser.add_argument("out")
    args = parser.parse_args()

    def name(path):
        return os.path.relpath(os.path.join(args.root, path), args.root).replace(os.sep, "/")

    scripts = {}
    for item in args.script:
        mark, _, entry = item.partition("=")
        scripts[mark] = name(entry)
    with open(args.page, encoding="utf-8") as f:
        html = f.read()
    with open(args.core, "rb") as f:
        core = f.read()
    try:
        page = make_page(args.root, html, scripts, [name(m) for m in args.modules], core)
    except Refused as refused:
        sys.exit("make_page.py: %s" % refused)
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(page)


if __name__ == "__main__":
    main()
