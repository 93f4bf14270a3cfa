# The QML dependency scan on a made-up Qt QML folder: the modules the views import, those
# their qmldir files import or depend on (an "optional import" is a style not chosen), and
# those the modules' own QML files import, transitively; the project's own are skipped.
# Run as: cmake -DMODULE_DIR=<cmake/> -DWORK_DIR=<empty folder> -P qml_depends_scan.cmake
include(${MODULE_DIR}/LanternWiseQmlDepends.cmake)

set(qml ${WORK_DIR}/qml)
set(views ${WORK_DIR}/views)
file(REMOVE_RECURSE ${WORK_DIR})
function(write path text)
  file(WRITE ${path} "${text}")
endfunction()

write(${views}/Page.qml "import QtQuick\nimport Style.Controls 2.15 as C\nimport LanternWise.App\nimport \"local\"\nItem {}\n")
write(${qml}/QtQuick/qmldir "module QtQuick\nplugin qtquick2plugin\ndepends QtQml auto\n")
write(${qml}/QtQml/qmldir "module QtQml\n")
write(${qml}/Style/Controls/qmldir
  "module Style.Controls\nimport Style.Controls.Basic auto\noptional import Style.Controls.Unused auto\nComboBox 2.0 ComboBox.qml\nsingleton Theme 1.0 impl/Theme.qml\n")
# Imported only by the module's own files, one of them in a subfolder.
write(${qml}/Style/Controls/ComboBox.qml "import QtQuick\nimport QtQuick.Window\nT.ComboBox {}\n")
write(${qml}/Style/Controls/impl/Theme.qml "pragma Singleton\nimport Style.Effects 1.0\nQtObject {}\n")
write(${qml}/Style/Controls/Basic/qmldir "module Style.Controls.Basic\ndefault import Style.Controls.Basic.impl auto\n")
write(${qml}/Style/Controls/Basic/impl/qmldir "module Style.Controls.Basic.impl\n")
write(${qml}/QtQuick/Window/qmldir "module QtQuick.Window\n")
write(${qml}/Style/Effects/qmldir "module Style.Effects\nHelpers 1.0 helpers.js\n")
write(${qml}/Style/Effects/helpers.js ".import Style.Math 1.0 as M\n")
write(${qml}/Style/Math/qmldir "module Style.Math\n")

lw_qml_runtime_modules(modules qmldirs SOURCE_DIRS ${views} QML_DIR ${qml})
list(SORT modules)
set(expected QtQml QtQuick QtQuick.Window Style.Controls Style.Controls.Basic Style.Controls.Basic.impl
  Style.Effects Style.Math)
if(NOT modules STREQUAL expected)
  message(FATAL_ERROR "modules: ${modules}\nexpected: ${expected}")
endif()
list(LENGTH qmldirs count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
  message(FATAL_ERROR "qmldir files: ${qmldirs}")
endif()
message(STATUS "found: ${modules}")
