#!/usr/bin/env python3
"""scripts/check-service-lookups on small trees: each process-wide lookup it must refuse,
and the forms that are no lookup."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-service-lookups"


def check(path, text):
    """Runs the check on a tree of one file; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        target = Path(root) / path
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(text)
        run = subprocess.run([sys.executable, str(SCRIPT), "--root=" + root, "--no-stale"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return run.returncode, run.stdout


REFUSED = {
    "static instance()": ("library/Clip.h", "class Clip {\n  public:\n    static Clip* instance();\n};\n",
                          "a process-wide static instance()"),
    "nodiscard current()": ("engine/Clock.h", "struct Clock {\n    [[nodiscard]] static Clock& current();\n};\n",
                            "a process-wide static current()"),
    "setInstance": ("controls/Sheet.h", "class Sheet {\n    static void setInstance(Sheet* sheet);\n};\n",
                    "a process-wide static setInstance()"),
    "global pointer": ("app/qml/View.cpp", "namespace {\nView* g_view = nullptr;\n}\n",
                       "a namespace-scope service pointer g_view"),
    "global QPointer": ("templatepages/Page.cpp", "namespace {\nQPointer<Page> g_page;\n}\n",
                        "a namespace-scope service pointer g_page"),
    "backend statics outside sync/backend": ("library/Home.cpp", "bool signedIn() { return SupabaseService::hasSession(); }\n",
                                             "SupabaseService::hasSession() outside sync/backend/"),
    "a session static outside sync/backend": ("sync/service/Sync.cpp",
                                              "bool signedIn() { return BackendAccess::hasSession(); }\n",
                                              "BackendAccess::hasSession() outside sync/backend/"),
}

ACCEPTED = {
    "a factory named otherwise": ("library/Clip.h", "class Clip {\n    static Clip create();\n};\n"),
    "a commented declaration": ("library/Clip.h", "// static Clip* instance();\n"),
    "the backend's own statics": ("sync/backend/Session.cpp", "bool b() { return SupabaseService::hasSession(); }\n"),
    "a test's own facade": ("tests/support/Fake.h", "struct Fake {\n    static Fake* instance();\n};\n"),
    "a member pointer": ("app/qml/View.cpp", "class A {\n    View* m_view = nullptr;\n};\n"),
    "a session handed on": ("sync/service/Sync.cpp",
                            "bool signedIn(const BackendAccess& backend) { return backend.hasSession(); }\n"),
}


class TestCheckServiceLookups(unittest.TestCase):
    def test_refused(self):
        for name, (path, text, message) in REFUSED.items():
            with self.subTest(name):
                code, out = check(path, text)
                self.assertEqual(code, 1, out)
                self.assertIn(path, out)
                self.assertIn(message, out)

    def test_accepted(self):
        for name, (path, text) in ACCEPTED.items():
            with self.subTest(name):
                code, out = check(path, text)
                self.assertEqual(code, 0, out)


if __name__ == "__main__":
    unittest.main()
