# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it makes the Debian package: the
# packages of the Qt QML modules the views load, and the programs the application runs,
# join the Depends that dpkg-shlibdeps computes from the linked libraries.
if(CPACK_GENERATOR STREQUAL "DEB")
  include(${CPACK_LW_MODULE_DIR}/LanternWiseQmlDepends.cmake)
  execute_process(COMMAND ${CPACK_LW_QMAKE} -query QT_INSTALL_QML
    OUTPUT_VARIABLE qml_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(views "")
  foreach(dir app library templates sync i18n runner)
    list(APPEND views ${CPACK_LW_SOURCE_DIR}/${dir})
  endforeach()
  lw_qml_runtime_packages(qml_packages SOURCE_DIRS ${views} QML_DIR ${qml_dir} MIN_VERSION ${CPACK_LW_QT_VERSION})
  # The application opens the AI services' pages and the chosen files with xdg-open.
  list(APPEND qml_packages xdg-utils)
  list(JOIN qml_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()
