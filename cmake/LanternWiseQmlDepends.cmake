# Appends to <list> the module names that follow <keywords> (a regex alternative such
# as "import|depends") at the start of a line of <file>.
function(lw_append_qml_modules list file keywords)
  file(STRINGS ${file} lines REGEX "^[ \t]*(${keywords})[ \t]+[A-Za-z]")
  set(modules ${${list}})
  foreach(line ${lines})
    if(line MATCHES "^[ \t]*(${keywords})[ \t]+([A-Za-z][A-Za-z0-9_.]*)")
      list(APPEND modules ${CMAKE_MATCH_2})
    endif()
  endforeach()
  set(${list} ${modules} PARENT_SCOPE)
endfunction()

# Appends to <list> the QML and JavaScript files that the module's qmldir <file> names as
# its types ("Button 6.0 Button.qml", "singleton Theme 1.0 Theme.qml", "internal X X.qml",
# "Helpers 1.0 helpers.js"), as paths next to the qmldir.
function(lw_append_qmldir_files list file)
  get_filename_component(dir ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "[.](qml|js|mjs)[ \t]*$")
  set(files ${${list}})
  foreach(line ${lines})
    if(line MATCHES "([^ \t]+[.](qml|js|mjs))[ \t]*$" AND EXISTS ${dir}/${CMAKE_MATCH_1})
      list(APPEND files ${dir}/${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${list} ${files} PARENT_SCOPE)
endfunction()

# lw_qml_runtime_modules(<out-modules> <out-qmldirs> SOURCE_DIRS <dir>... QML_DIR <qt-qml-dir>)
# The Qt QML modules the views load at run time, and their qmldir files: the imports of
# every .qml file below SOURCE_DIRS, followed through each module's qmldir ("import",
# "default import" and "depends" lines; an "optional import" is a style the views do not
# choose) and through the import lines of the module's own QML files, which Qt loads at
# run time too (Material's ComboBox.qml imports QtQuick.Window, which neither its qmldir
# nor the controls' package names). The project's own modules (LanternWise.*) are
# compiled in and are skipped.
function(lw_qml_runtime_modules out_modules out_qmldirs)
  cmake_parse_arguments(Q "" "QML_DIR" "SOURCE_DIRS" ${ARGN})
  set(pending "")
  foreach(dir ${Q_SOURCE_DIRS})
    file(GLOB_RECURSE views ${dir}/*.qml)
    foreach(view ${views})
      lw_append_qml_modules(pending ${view} "import")
    endforeach()
  endforeach()

  set(seen "")
  set(qmldirs "")
  while(pending)
    list(POP_FRONT pending module)
    list(FIND seen ${module} known)
    if(known GREATER -1 OR module MATCHES "^LanternWise(\\.|$)")
      continue()
    endif()
    list(APPEND seen ${module})
    string(REPLACE "." "/" path ${module})
    set(qmldir ${Q_QML_DIR}/${path}/qmldir)
    if(NOT EXISTS ${qmldir})
      message(FATAL_ERROR "The views load ${module}, which is not installed (${qmldir}): run scripts/install-deps")
    endif()
    list(APPEND qmldirs ${qmldir})
    lw_append_qml_modules(pending ${qmldir} "import|default[ \t]+import|depends")
    set(files "")
    lw_append_qmldir_files(files ${qmldir})
    foreach(file ${files})
      lw_append_qml_modules(pending ${file} "import|[.]import")
    endforeach()
  endwhile()
  set(${out_modules} ${seen} PARENT_SCOPE)
  set(${out_qmldirs} ${qmldirs} PARENT_SCOPE)
endfunction()

# lw_qml_runtime_packages(<out> SOURCE_DIRS <dir>... QML_DIR <qt-qml-dir> [MIN_VERSION <v>])
# The Debian packages that hold the Qt QML modules the views load (lw_qml_runtime_modules).
# dpkg-shlibdeps sees only linked libraries, and a QML import is loaded by path at run
# time, so each module's qmldir is looked up with dpkg-query. Usable in script mode, so
# the package step computes it and configuring stays quick.
function(lw_qml_runtime_packages out)
  cmake_parse_arguments(Q "" "QML_DIR;MIN_VERSION" "SOURCE_DIRS" ${ARGN})
  lw_qml_runtime_modules(modules qmldirs SOURCE_DIRS ${Q_SOURCE_DIRS} QML_DIR ${Q_QML_DIR})

  execute_process(COMMAND dpkg-query -S ${qmldirs}
    OUTPUT_VARIABLE owners RESULT_VARIABLE failed ERROR_VARIABLE error)
  if(failed)
    message(FATAL_ERROR "dpkg-query found no package for a QML module: ${error}")
  endif()
  string(REPLACE "\n" ";" owners "${owners}")
  set(packages "")
  foreach(line ${owners})
    # "package:arch: path", or "package1, package2: path" for a shared directory.
    if(line MATCHES "^([a-z0-9][a-z0-9+.-]*)(:[a-z0-9-]+)?: ")
      list(APPEND packages ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES packages)
  list(SORT packages)
  if(Q_MIN_VERSION)
    list(TRANSFORM packages APPEND " (>= ${Q_MIN_VERSION})")
  endif()
  set(${out} ${packages} PARENT_SCOPE)
endfunction()
