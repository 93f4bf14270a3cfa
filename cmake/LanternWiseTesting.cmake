# lw_add_test(NAME tst_x SOURCES a.cpp LIBS lw_x LABELS unit [GROUP tests_x] [ENVIRONMENT K=V ...] [RUN_SERIAL])
# Builds one Qt Test executable and registers it with CTest. Every test runs headless
# in a new temporary profile of its own (LW_TEST_RUNNER), so no test touches a real one.
#
# With GROUP, the test's class is compiled into that group's executable instead, together
# with the other tests of the same GROUP (which must link the same LIBS, so that every class
# sees the same libraries and Qt modules as it would alone), and CTest runs it as
# `<group> <source name>`: still one CTest test per class, with its own labels, timeout,
# environment and output. At -O0 a test source's time goes mostly to the Qt, QCoro and
# project headers and the templates they instantiate, which a group compiles once: the four
# library tests took 41 s one by one and 13 to 15 s as one unit. The sources of a group keep
# their file-local names distinct (tests/support/TestGroup.h explains the main).
#
# The test sources themselves are compiled without optimisation and with line tables only:
# at -O2 -g a test source takes about twice as long to compile (QTest's macros and the
# coroutines expand to a lot of code), and the code under test sits in the libraries, which
# keep the build type's flags. Failures still show file and line.
set(LW_TEST_COMPILE_OPTIONS "-O0;-g1" CACHE STRING "Compile options of the test sources (after the build type's)")

# CTest slots: a test that computes all along takes two (LW_TEST_CPU_SLOTS), one that mostly
# waits on the running application (the X11 tests driving it step by step) takes one.
# `make test` gives CTest two slots per core, so the waiting tests overlap each other and the
# computing ones, while the computing ones never outnumber the cores.
set(LW_TEST_CPU_SLOTS 2)

# Every test runs in a new temporary profile (HOME and the XDG folders), removed when it
# ends, so that no run sees what an earlier run or another test left behind.
set(LW_TEST_RUNNER ${PROJECT_SOURCE_DIR}/tests/support/run-in-fresh-home)

# moc for a test executable, in place of AUTOMOC. AUTOMOC costs each target about 3 s of CPU
# (its start, the compiler's predefined macros, moc following every include for the
# dependency list) where moc on the test's own files takes 0.05 s and writes the same: a
# test class's meta-object depends only on its own file. A source with Q_OBJECT includes
# its "<name>.moc"; a listed header with Q_OBJECT (a fake of the shell) gets a moc_<name>.cpp
# compiled with the test source in the same batch, which parses the headers once. Which files
# need moc is read when CMake configures: a test file that gains its first Q_OBJECT needs a
# `cmake` run (its "<name>.moc" is missing until then).
function(lw_test_moc target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(outputs)
  foreach(src IN LISTS ARGN)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    file(STRINGS ${path} meta REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
    if(NOT meta)
      continue()
    endif()
    cmake_path(GET path STEM stem)
    if(path MATCHES "\\.(cpp|cc|cxx)$")
      set(out ${dir}/${stem}.moc)
      set_source_files_properties(${out} PROPERTIES HEADER_FILE_ONLY ON)
    else()
      set(out ${dir}/moc_${stem}.cpp)
    endif()
    add_custom_command(OUTPUT ${out}
      COMMAND Qt6::moc ${path} -o ${out}
      DEPENDS ${path} Qt6::moc
      COMMENT "moc ${stem} for ${target}"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  if(outputs)
    target_sources(${target} PRIVATE ${outputs})
    target_include_directories(${target} PRIVATE ${dir})
  endif()
endfunction()

# The executable of a test group, made by its first test; the sources of each further test
# are added to it once (the shared fakes are listed by several tests). Called by lw_add_test
# only: it reads that call's T_SOURCES and T_LIBS.
function(lw_add_test_to_group group name)
  if(NOT TARGET ${group})
    add_executable(${group} ${PROJECT_SOURCE_DIR}/tests/support/TestGroupMain.cpp)
    target_link_libraries(${group} PRIVATE Qt6::Test lw_warnings ${T_LIBS})
    target_include_directories(${group} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${group} PRIVATE ${LW_TEST_COMPILE_OPTIONS}
      -include ${PROJECT_SOURCE_DIR}/tests/support/TestGroup.h)
    # The whole group in one unit: that is what it is for.
    set_target_properties(${group} PROPERTIES UNITY_BUILD_BATCH_SIZE 0 LW_GROUP_LIBS "${T_LIBS}" LW_GROUP_SOURCES "")
  else()
    get_target_property(libs ${group} LW_GROUP_LIBS)
    if(NOT "${libs}" STREQUAL "${T_LIBS}")
      message(FATAL_ERROR "${name}: the tests of group ${group} link ${libs}, this one ${T_LIBS}")
    endif()
  endif()
  get_target_property(have ${group} LW_GROUP_SOURCES)
  set(new)
  set(stem)
  foreach(src IN LISTS T_SOURCES)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE path)
    if(NOT stem AND path MATCHES "\\.(cpp|cc|cxx)$")
      cmake_path(GET path STEM stem)
    endif()
    if(NOT path IN_LIST have)
      list(APPEND new ${path})
      list(APPEND have ${path})
    endif()
  endforeach()
  set_target_properties(${group} PROPERTIES LW_GROUP_SOURCES "${have}")
  target_sources(${group} PRIVATE ${new})
  lw_test_moc(${group} ${new})
  add_test(NAME ${name} COMMAND ${LW_TEST_RUNNER} $<TARGET_FILE:${group}> ${stem})
endfunction()

function(lw_add_test)
  cmake_parse_arguments(T "RUN_SERIAL" "NAME;TIMEOUT;GROUP" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  if(T_GROUP)
    lw_add_test_to_group(${T_GROUP} ${T_NAME})
  else()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test lw_warnings ${T_LIBS})
    target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(${T_NAME} PRIVATE ${LW_TEST_COMPILE_OPTIONS})
    lw_test_moc(${T_NAME} ${T_SOURCES})
    add_test(NAME ${T_NAME} COMMAND ${LW_TEST_RUNNER} $<TARGET_FILE:${T_NAME}>)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    LABELS "${T_LABELS}"
    TIMEOUT ${T_TIMEOUT}
    PROCESSORS ${LW_TEST_CPU_SLOTS}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;${T_ENVIRONMENT}")
  if(T_RUN_SERIAL)
    set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
