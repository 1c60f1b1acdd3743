#!/usr/bin/env python3
"""Tests of make_page.py on small modules written here: the forms of import and
export it takes and refuses, the order it writes the modules in, and scripts
that run as the modules would, strict and whole inside their element. Where
node is (BDTALLY_NODE, or on the PATH), the scripts are run by it too.

    python3 web/tools/make_page_test.py
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_page  # noqa: E402

NODE = os.environ.get("BDTALLY_NODE") or shutil.which("node")


class MakePageTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="make-page-")
        self.addCleanup(shutil.rmtree, self.root)

    def write(self, modules):
        for name, text in modules.items():
            path = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

    def script(self, modules, entry="main.js"):
        self.write(modules)
        text, _ = make_page.script(self.root, entry, set(modules))
        return text

    def assertPrints(self, text, expected):
        """The script prints `expected` under node, where there is node."""
        if not NODE:
            return
        path = os.path.join(self.root, "script.cjs")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        ran = subprocess.run([NODE, path], check=True, capture_output=True, text=True)
        self.assertEqual(ran.stdout, expected)

    def refused(self, modules, entry="main.js"):
        self.write(modules)
        with self.assertRaises(make_page.Refused) as caught:
            make_page.script(self.root, entry, set(modules))
        return str(caught.exception)

    def test_imports_over_lines_and_folders_with_new_names(self):
        text = self.script({
            "core/numbers.js": "export const kOne = 1;\nexport function two() { return 2; }\n",
            "views/main.js": 'import {\n  kOne,\n  two as second,\n} from "../core/numbers.js";\n'
                             "console.log(kOne + second());\n",
        }, "views/main.js")
        self.assertIn('const { kOne, two: second } = modules["core/numbers.js"];\n\n\n\n', text)
        self.assertPrints(text, "3\n")

    def test_every_module_comes_after_those_it_imports_and_once(self):
        # main imports b and c, both import a; c imports b too.
        text = self.script({
            "main.js": 'import { c } from "./c.js";\nimport { b } from "./b.js";\nconsole.log(b, c);\n',
            "c.js": 'import { b } from "./b.js";\nimport { a } from "./a.js";\nexport const c = `c${a}${b}`;\n',
            "b.js": 'import { a } from "./a.js";\nexport const b = `b${a}`;\n',
            "a.js": 'export const a = "a";\n',
        })
        self.assertEqual(re.findall(r"^// ---- (\S+) ----$", text, re.M), ["a.js", "b.js", "c.js", "main.js"])
        self.assertPrints(text, "ba caba\n")

    def test_every_script_is_strict(self):
        text = self.script({"main.js": "try { undeclared = 1; console.log('sloppy'); }\n"
                                       "catch (error) { console.log(error.name); }\n"})
        self.assertTrue(text.startswith('"use strict";\n'))
        self.assertPrints(text, "ReferenceError\n")

    def test_script_end_in_a_string_stays_inside_the_element(self):
        source = ('const tag = "</script>";\nconst upper = `</SCRIPT ${1}>`;\n'
                  'const pattern = /<\\/script/;\nconsole.log(tag, upper, pattern.test(tag));\n')
        text = self.script({"main.js": source})
        self.assertNotRegex(text, re.compile("</script", re.I))
        self.assertPrints(text, "</script> </SCRIPT 1> true\n")

    def test_forms_not_taken_are_refused_with_their_line(self):
        cases = [
            ("export default function main() {}\n", "main.js:1:"),
            ("const x = 1;\nexport { x };\n", "main.js:2:"),
            ('import * as all from "./a.js";\n', "main.js:1:"),
            ('import a from "./a.js";\n', "main.js:1:"),
            ('import "./a.js";\n', "main.js:1:"),
            ('import { a } from "a.js";\n', "main.js:1:"),
            ('import {\n  a,\n} from "./a.js";\nexport default 1;\n', "main.js:4:"),
            ('import { a as } from "./a.js";\n', "is not a name to import"),
        ]
        for source, told in cases:
            with self.subTest(source=source):
                self.assertIn(told, self.refused({"main.js": source, "a.js": "export const a = 1;\n"}))

    def test_a_module_that_imports_itself_is_refused(self):
        told = self.refused({
            "main.js": 'import { a } from "./a.js";\n',
            "a.js": 'import { b } from "./b.js";\nexport const a = 1;\n',
            "b.js": 'import { a } from "./a.js";\nexport const b = 1;\n',
        })
        self.assertIn("a.js -> b.js -> a.js", told)

    def test_the_list_is_the_modules_imported(self):
        self.write({"main.js": 'import { a } from "./a.js";\n', "a.js": "export const a = 1;\n",
                    "unused.js": "export const u = 1;\n"})
        with self.assertRaisesRegex(make_page.Refused, "a.js, which is not one of the modules listed"):
            make_page.script(self.root, "main.js", {"main.js"})
        with self.assertRaisesRegex(make_page.Refused, "no script imports unused.js"):
            make_page.make_page(self.root, "{{page}}{{core.wasm}}", {"page": "main.js"},
                                ["main.js", "a.js", "unused.js"], b"")

    def test_the_page_holds_each_script_and_the_core_once(self):
        self.write({"main.js": 'import { a } from "./a.js";\nconsole.log(a);\n',
                    "worker.js": 'import { a } from "./a.js";\nself.a = a;\n',
                    "a.js": 'export const a = "{{core.wasm}}";\n'})
        html = ('<script type="text/plain" id="worker">{{worker}}</script>\n'
                '<script type="application/octet-stream">{{core.wasm}}</script>\n'
                '<script type="module">{{page}}</script>\n')
        page = make_page.make_page(self.root, html, {"page": "main.js", "worker": "worker.js"},
                                   ["main.js", "worker.js", "a.js"], b"\x00asm")
        scripts = re.findall(r"<script[^>]*>(.*?)</script>", page, re.S)
        self.assertEqual(len(scripts), 3)
        self.assertTrue(scripts[0].startswith('"use strict";') and scripts[2].startswith('"use strict";'))
        self.assertIn("self.a = a;", scripts[0])
        self.assertEqual(scripts[1], "AGFzbQ==")
        # What a module holds is not taken for a mark.
        self.assertIn('const a = "{{core.wasm}}";', scripts[2])
        for html, told in [("{{page}}{{page}}{{worker}}{{core.wasm}}", "{{page}} once"),
                           ("{{page}}{{worker}}", "{{core.wasm}} once"),
                           ("{{page}}{{worker}}{{core.wasm}}{{other}}", "other, which nothing fills")]:
            with self.subTest(html=html), self.assertRaisesRegex(make_page.Refused, re.escape(told)):
                make_page.make_page(self.root, html, {"page": "main.js", "worker": "worker.js"},
                                    ["main.js", "worker.js", "a.js"], b"")


class SidesTest(unittest.TestCase):
    """The page's own modules by side: a worker's script is made of the
    workers' modules alone, never of the page's logic or its views."""

    def test_the_workers_import_only_workers(self):
        web = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
        listed = set()
        for side in ("page", "views", "worker"):
            listed |= {"%s/%s" % (side, name) for name in os.listdir(os.path.join(web, side))
                       if name.endswith(".js")}
        for entry in ("worker/run_worker.js", "worker/reader_worker.js"):
            _, names = make_page.script(web, entry, listed)
            self.assertEqual(sorted(n for n in names if not n.startswith("worker/")), [], entry)


if __name__ == "__main__":
    unittest.main()
