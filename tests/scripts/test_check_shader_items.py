#!/usr/bin/env python3
"""scripts/check-shader-items on small trees: each use of a shader-drawn item it must
refuse, and the forms that draw without one."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-shader-items"

HEADER = "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"


def check(body, path="library/qml/Page.qml"):
    """Runs the check on one QML file; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        target = Path(root) / path
        target.parent.mkdir(parents=True, exist_ok=True)
        target.write_text(HEADER + body)
        run = subprocess.run([sys.executable, str(SCRIPT), "--root=" + root],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return run.returncode, run.stdout


REFUSED = {
    "layer effect": "Item {\n  layer.enabled: true\n  layer.effect: ShaderEffect {}\n}\n",
    "shader effect": "Item {\n  ShaderEffect { fragmentShader: \"a.frag\" }\n}\n",
    "effects module": "import QtQuick.Effects\nItem {}\n",
    "graphical effects": "import Qt5Compat.GraphicalEffects\nItem {}\n",
    "Material menu": "Menu {\n  MenuItem { text: \"a\" }\n}\n",
    "Material popup": "Item {\n  Popup {\n    contentItem: Item {}\n  }\n}\n",
    "Material dialog": "Dialog {\n  title: \"a\"\n}\n",
    "raised button": "Button {\n  text: \"OK\"\n  highlighted: true\n}\n",
    "round button": "RoundButton {\n  Material.elevation: 0\n}\n",
    "Material switch": "Switch {\n  checked: true\n}\n",
    "raised pane": "Pane {\n  Material.elevation: 1\n}\n",
    "combo box popup": "ComboBox {\n  background: Item {}\n}\n",
    "Material ripple": "Item {\n  Ripple { anchors.fill: parent }\n}\n",
}

ACCEPTED = {
    "own backgrounds": "Item {\n  Menu {\n    background: Rectangle { color: \"white\" }\n  }\n"
                       "  Button {\n    background: Rectangle {}\n  }\n"
                       "  Switch {\n    indicator: Item {}\n  }\n}\n",
    "flat buttons": "Item {\n  Button { flat: true }\n  RoundButton { Material.background: \"transparent\" }\n}\n",
    "a pane at rest": "Pane {\n  padding: 0\n}\n",
    "a popup without elevation": "Popup {\n  Material.elevation: 0\n}\n",
    "templates": "import QtQuick.Templates as T\nT.Popup {\n  T.Button {}\n}\n",
    "combo box with its popup's background": "ComboBox {\n  flat: true\n"
                                             "  popup.background: Rectangle {}\n}\n",
    "names in comments and strings": "Item {\n  // a Menu { } of old\n  property string s: \"Switch {\"\n}\n",
    "a layer without effect": "Item {\n  layer.enabled: true\n}\n",
    "allowed by name": "Item {\n  // shader-items: allow Switch\n  Switch {}\n}\n",
}


class CheckShaderItems(unittest.TestCase):
    def test_refuses_shader_drawn_items(self):
        for name, body in REFUSED.items():
            with self.subTest(name):
                code, out = check(body)
                self.assertEqual(code, 1, out)
                self.assertIn("library/qml/Page.qml:", out)

    def test_accepts_shader_free_forms(self):
        for name, body in ACCEPTED.items():
            with self.subTest(name):
                code, out = check(body)
                self.assertEqual(code, 0, out)

    def test_tests_and_benchmarks_are_not_the_product(self):
        code, out = check(REFUSED["Material menu"], path="tests/app/Fixture.qml")
        self.assertEqual(code, 0, out)

    def test_names_the_line(self):
        code, out = check("Item {\n  id: a\n  Switch {}\n}\n")
        self.assertIn("Page.qml:6:", out)


if __name__ == "__main__":
    unittest.main()
