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

# lw_qml_runtime_packages(<out> SOURCE_DIRS <dir>... QML_DIR <qt-qml-dir> [MIN_VERSION <v>])
# The Debian packages that hold the Qt QML modules the views import. dpkg-shlibdeps sees
# only linked libraries, and a QML import is loaded by path at run time, so the imports of
# every .qml file below SOURCE_DIRS are followed through the modules' qmldir files (their
# "import" and "depends" lines) and each module's qmldir is looked up with dpkg-query.
# The project's own modules (LanternWise.*) are compiled in and are skipped. Usable in
# script mode, so the package step computes it and configuring stays quick.
function(lw_qml_runtime_packages out)
  cmake_parse_arguments(Q "" "QML_DIR;MIN_VERSION" "SOURCE_DIRS" ${ARGN})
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
      message(FATAL_ERROR "The views import ${module}, which is not installed (${qmldir}): run scripts/install-deps")
    endif()
    list(APPEND qmldirs ${qmldir})
    lw_append_qml_modules(pending ${qmldir} "import|depends")
  endwhile()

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
