#!/usr/bin/env python3
"""scripts/check-include-graph on small trees: each kind of include it must refuse, and a
tree that follows the levels."""

import importlib.machinery
import shutil
import subprocess
import sys
import tempfile
import types
import unittest
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check-include-graph"


def load_script():
    """The script as a module, to check its level table on its own."""
    loader = importlib.machinery.SourceFileLoader("check_include_graph", str(SCRIPT))
    module = types.ModuleType(loader.name)
    module.__file__ = str(SCRIPT)
    loader.exec_module(module)
    return module


def check(files):
    """Runs the include check on a tree of {path: text}; returns (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            target = Path(root) / path
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text)
        run = subprocess.run([sys.executable, str(SCRIPT), "--no-build", "--root=" + root],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return run.returncode, run.stdout


def check_build(files):
    """Configures the CMake project of {path: text} and runs the whole check on it; returns
    (exit code, output)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            target = Path(root) / path
            target.parent.mkdir(parents=True, exist_ok=True)
            target.write_text(text)
        build = Path(root) / "build"
        configure = subprocess.run(["cmake", "-S", root, "-B", str(build), "-G", "Ninja"],
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if configure.returncode != 0:
            return configure.returncode, configure.stdout
        run = subprocess.run([sys.executable, str(SCRIPT), "--root=" + root, str(build)],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return run.returncode, run.stdout


class CheckIncludeGraph(unittest.TestCase):
    def test_a_tree_that_follows_the_levels_passes(self):
        code, out = check({
            "engine/Log.h": "#pragma once\n",
            "data/Store.h": '#include "engine/Log.h"\n',
            "data/state/Holder.h": '#include "data/Store.h"\n#include <QObject>\n',
            "sync/service/Service.cpp": '#include "data/Store.h"\n#include "sync/backend/Client.h"\n',
            "sync/backend/Client.h": "#pragma once\n",
            "library/Home.cpp": '#include "data/state/Holder.h"\n#include "Home.h"\n',
            "library/Home.h": "#pragma once\n",
            "app/Main.cpp": '#include "library/Home.h"\n#include "sync/service/Service.h"\n',
            "runner/main.cpp": '#include "app/Main.h"\n',
            "tests/tst_any.cpp": '#include "tools/devbackend/Dev.h"\n#include "runner/main.cpp"\n',
            "tools/devbackend/Dev.h": '#include "engine/Log.h"\n',
            # An include that names no file of the tree (generated, or a system header).
            "app/Gen.cpp": '#include "moc_Gen.cpp"\n',
        })
        self.assertEqual(code, 0, out)

    def test_each_forbidden_include_is_named(self):
        cases = [
            # (including file, its text, what the report says)
            ("data/state/Holder.cpp", '#include "sync/service/Service.h"\n',
             "data/state -> sync/service: lower level includes a higher one"),
            ("engine/Log.cpp", '#include "app/Main.h"\n', "engine -> app: lower level includes a higher one"),
            ("library/Home.cpp", '#include "templatepages/Send.h"\n',
             "library -> templatepages: sideways between subsystems of level 3"),
            ("templates/Parse.cpp", '#include "i18n/Text.h"\n',
             "templates -> i18n: sideways between subsystems of level 1"),
            ("data/Store.cpp", '#include "data/state/Holder.h"\n', "inside data, data is below data/state"),
            ("app/Main.cpp", '#include "tools/devbackend/Dev.h"\n', "the product includes tools/"),
            ("app/Main.cpp", '#include "tests/support/Fake.h"\n', "the product includes tests/"),
            ("newfolder/New.cpp", '#include "engine/Log.h"\n', "folder newfolder has no level"),
        ]
        tree = {
            "sync/service/Service.h": "", "app/Main.h": "", "templatepages/Send.h": "", "i18n/Text.h": "",
            "data/state/Holder.h": "", "tools/devbackend/Dev.h": "", "tests/support/Fake.h": "",
            "engine/Log.h": "",
        }
        for path, text, message in cases:
            with self.subTest(path=path, message=message):
                code, out = check({**tree, path: text})
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)
                self.assertIn("{}:1:".format(path), out)

    def test_each_top_level_folder_is_on_one_level(self):
        script = load_script()
        self.assertEqual(script.folder_level_problems(), [], "the project's own table")
        cases = [
            # (the table, what the report says, or None when it passes)
            ({"engine": (0, "engine", 0), "sync/ui": (3, "sync", 1), "sync/service": (3, "sync", 0)}, None),
            ({"sync/client": (1, "sync client", 0), "sync/ui": (3, "sync", 2), "sync": (3, "sync", 0)},
             "sync/ spans levels 1, 3: a top-level folder is on one level (1: sync/client; 3: sync, sync/ui)"),
            ({"templates": (1, "templates", 0), "templates/ui": (3, "templates ui", 0)},
             "templates/ spans levels 1, 3"),
        ]
        for layers, message in cases:
            with self.subTest(layers=sorted(layers)):
                script.LAYERS = layers
                problems = script.folder_level_problems()
                if message is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertIn(message, problems[0])

    # A configured CMake project of three folders: the link graph is read from the build
    # folder and checked against the levels and the includes.
    def test_the_link_graph_matches_the_includes(self):
        if not shutil.which("cmake") or not shutil.which("ninja"):
            self.skipTest("cmake or ninja is missing")
        files = {
            "engine/Log.h": "#pragma once\n",
            "engine/Log.cpp": '#include "engine/Log.h"\n',
            "data/Store.h": "#pragma once\n",
            "data/Store.cpp": '#include "data/Store.h"\n#include "engine/Log.h"\n',
            "app/Main.cpp": '#include "data/Store.h"\n',
            "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(tree LANGUAGES CXX)
add_library(lw_engine STATIC engine/Log.cpp engine/Log.h)
add_library(lw_data STATIC data/Store.cpp data/Store.h)
add_library(lw_app STATIC app/Main.cpp)
target_include_directories(lw_engine PUBLIC ${PROJECT_SOURCE_DIR})
# Upward: engine links the application, and nothing of the engine includes it.
target_link_libraries(lw_engine PRIVATE lw_app)
# data includes engine/ without linking it; the application links data.
target_link_libraries(lw_app PRIVATE lw_data)
""",
        }
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                target = Path(root) / path
                target.parent.mkdir(parents=True, exist_ok=True)
                target.write_text(text)
            build = Path(root) / "build"
            configure = subprocess.run(["cmake", "-S", root, "-B", str(build), "-G", "Ninja"],
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            self.assertEqual(configure.returncode, 0, configure.stdout)
            run = subprocess.run([sys.executable, str(SCRIPT), "--root=" + root, str(build)],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.assertEqual(run.returncode, 1, run.stdout)
        for message in ["lw_engine -> lw_app: lower level includes a higher one",
                        "lw_engine -> lw_app: a link edge that no include uses",
                        "lw_data -> lw_engine: an include without a link edge",
                        "data/Store.cpp:2: engine/Log.h"]:
            self.assertIn(message, run.stdout)
        self.assertNotIn("lw_app -> lw_data", run.stdout)

    # The Core-only targets' link closure runs through the project's targets and the
    # imported ones (here stand-ins of the Qt modules, under both of their names).
    def test_a_core_only_target_that_reaches_a_ui_module_fails(self):
        if not shutil.which("cmake") or not shutil.which("ninja"):
            self.skipTest("cmake or ninja is missing")
        files = {
            "engine/Log.h": "#pragma once\n",
            "engine/Log.cpp": '#include "engine/Log.h"\n',
            "data/Store.cpp": '#include "engine/Log.h"\n',
            "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(tree LANGUAGES CXX)
add_library(Qt6::Core INTERFACE IMPORTED)
add_library(Qt::Gui INTERFACE IMPORTED)
add_library(Qt6::Quick INTERFACE IMPORTED)
set_target_properties(Qt6::Quick PROPERTIES INTERFACE_LINK_LIBRARIES "Qt::Gui;Qt6::Core")
add_library(lw_engine STATIC engine/Log.cpp engine/Log.h)
add_library(lw_data STATIC data/Store.cpp)
target_include_directories(lw_engine PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(lw_engine PUBLIC Qt6::Core PRIVATE Qt6::Quick)
target_link_libraries(lw_data PRIVATE lw_engine Qt6::Core)
""",
        }
        code, out = check_build(files)
        self.assertEqual(code, 1, out)
        for message in ["lw_engine -> Qt6::Gui: a Core-only target reaches a UI module of Qt",
                        "lw_engine -> Qt6::Quick -> Qt6::Gui",
                        "lw_data -> Qt6::Quick: a Core-only target reaches a UI module of Qt",
                        "lw_data -> lw_engine -> Qt6::Quick",
                        "lw_db -> -: a CORE_ONLY name that is no target of the build"]:
            self.assertIn(message, out)
        self.assertNotIn("Qt6::Core: a Core-only target", out)

    # A folder's CMakeLists.txt lists its own files and its sub-folders', not a sibling's.
    def test_a_target_holds_only_files_of_its_folder(self):
        if not shutil.which("cmake") or not shutil.which("ninja"):
            self.skipTest("cmake or ninja is missing")
        code, out = check_build({
            "engine/Log.h": "#pragma once\n",
            "engine/Log.cpp": '#include "engine/Log.h"\n',
            "data/Store.cpp": '#include "engine/Log.h"\n',
            "data/rows/Row.cpp": "",
            "CMakeLists.txt": """cmake_minimum_required(VERSION 3.25)
project(tree LANGUAGES CXX)
add_subdirectory(data)
""",
            "data/CMakeLists.txt": """add_library(lw_data STATIC Store.cpp rows/Row.cpp ${PROJECT_SOURCE_DIR}/engine/Log.cpp)
target_include_directories(lw_data PUBLIC ${PROJECT_SOURCE_DIR})
""",
        })
        self.assertEqual(code, 1, out)
        self.assertIn("lw_data -> engine/Log.cpp: a file outside the folder that defines the target (data/)", out)
        self.assertIn("data/CMakeLists.txt lists engine/Log.cpp", out)
        self.assertNotIn("rows/Row.cpp", out)


if __name__ == "__main__":
    unittest.main()
