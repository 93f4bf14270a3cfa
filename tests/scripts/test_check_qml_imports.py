#!/usr/bin/env python3
"""scripts/check-qml-imports on small trees: each upward or sideways use of a QML module it
must refuse, and a tree that follows the levels."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-qml-imports"

MODULES = {
    "i18n/CMakeLists.txt": "qt_add_qml_module(lw_i18n_qml\n  URI LanternWise.I18n\n)\n",
    "app/controls/CMakeLists.txt": "qt_add_qml_module(lw_controls_qml\n  URI LanternWise.Controls\n)\n",
    "library/CMakeLists.txt": "qt_add_qml_module(lw_library\n  URI LanternWise.Library\n)\n",
    "templatepages/CMakeLists.txt": "qt_add_qml_module(lw_templatepages\n  URI LanternWise.Templates\n)\n",
    "app/qml/CMakeLists.txt": "qt_add_qml_module(lw_app_qml\n  URI LanternWise.App\n)\n",
}


def check(files):
    """Runs the check on the modules above plus {path: text}; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in {**MODULES, **files}.items():
            target = Path(root) / path
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text)
        run = subprocess.run([sys.executable, str(SCRIPT), "--root=" + root],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return run.returncode, run.stdout


class CheckQmlImports(unittest.TestCase):
    def test_a_tree_that_follows_the_levels_passes(self):
        code, out = check({
            "app/controls/Navigator.qml": "import QtQuick\nimport LanternWise.I18n\nQtObject {}\n",
            "library/qml/HomePage.qml": "import LanternWise.Controls\nimport LanternWise.Library\n"
                                        "Item { property url u: Qt.resolvedUrl(\"List.qml\") }\n",
            "templatepages/Input.cpp": 'auto u = "qrc:/qt/qml/LanternWise/Templates/inputs/qml/";\n',
            "app/qml/AppRoot.qml": "import LanternWise.Controls\n"
                                   "Item { property url s: \"qrc:/qt/qml/LanternWise/Templates/qml/Send.qml\" }\n",
            "tests/qml/tst_any.qml": "import LanternWise.App\n",
        })
        self.assertEqual(code, 0, out)

    def test_each_forbidden_use_is_named(self):
        cases = [
            # (file, its text, what the report says)
            ("library/qml/Page.qml", "import LanternWise.App\nItem {}\n",
             "library/qml/Page.qml:1: LanternWise.Library imports LanternWise.App, a module above it"),
            ("app/controls/Sheet.qml", "import QtQuick\nimport LanternWise.Library\n",
             "app/controls/Sheet.qml:2: LanternWise.Controls imports LanternWise.Library, a module above it"),
            ("library/qml/Tab.qml", "Loader { source: \"qrc:/qt/qml/LanternWise/Templates/qml/Send.qml\" }\n",
             "LanternWise.Library loads by address LanternWise.Templates, a module beside it"),
            ("library/qml/Home.qml", "Item { property url a: \"qrc:/qt/qml/LanternWise/App/AboutPage.qml\" }\n",
             "LanternWise.Library loads by address LanternWise.App, a module above it"),
            ("templatepages/qml/Edit.qml", "import LanternWise.Nowhere\n",
             "LanternWise.Templates imports LanternWise.Nowhere, which is no module of the project"),
        ]
        for path, text, report in cases:
            with self.subTest(path=path):
                code, out = check({path: text})
                self.assertEqual(code, 1, out)
                self.assertIn(report, out)

    def test_a_module_without_a_level_fails(self):
        code, out = check({"sync/new/CMakeLists.txt": "qt_add_qml_module(x\n  URI LanternWise.New\n)\n"})
        self.assertEqual(code, 1, out)
        self.assertIn("LanternWise.New: a QML module without a level", out)


if __name__ == "__main__":
    unittest.main()
