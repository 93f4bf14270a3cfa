# The Debian package, built by CPack from the install rules: `make package` (or
# `cmake --build build --target package`) writes build/lanternwise_<version>-<rev>_<arch>.deb,
# <version> being the build's (LanternWiseBuildVersion.cmake: the release version, or it
# followed by +git<date>.<commits>.<hash>), so each build's package upgrades the last one.
# Nothing of this runs in an ordinary build: the package's dependencies are worked out
# when the package is made (LanternWisePackageDepends.cmake), not when configuring.
set(LW_DEB_MAINTAINER "The LanternWise developers <packages@lanternwise.app>")
set(LW_DEB_REVISION 1)
set(LW_DEB_VERSION ${LW_BUILD_VERSION}-${LW_DEB_REVISION})

# Debian wants a changelog in the package's documentation folder; the one entry is this
# build: its version, what it was built from and the commit's date (a release's date for
# a release).
execute_process(COMMAND date -u -R -d "${LW_RELEASE_DATE} 12:00"
  OUTPUT_VARIABLE LW_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
set(LW_CHANGELOG_DATE ${LW_RELEASE_DATE_RFC2822})
if(LW_BUILD_DATE_RFC2822)
  set(LW_CHANGELOG_DATE ${LW_BUILD_DATE_RFC2822})
endif()
configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
  ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian @ONLY)
lw_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian ${CMAKE_INSTALL_DATADIR}/doc/lanternwise)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lanternwise)
set(CPACK_PACKAGE_VENDOR "The LanternWise developers")
set(CPACK_PACKAGE_CONTACT ${LW_DEB_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${LW_BUILD_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "prompt library for AI chat services")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "LanternWise keeps the prompts that work best for you with AI chat\n"
  "services, sorts them into categories and turns repeated instructions into\n"
  "templates with input fields. A prompt runs by being copied or by opening\n"
  "the AI service with the composed text. The library lives in a docked\n"
  "window summoned by a global hotkey, the tray icon or the screen edge.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${LW_PRODUCT_URL})
set(CPACK_PACKAGE_INSTALL_DIRECTORY lanternwise)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR})

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${LW_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries' packages come from dpkg-shlibdeps; the project's own libraries
# are in the package itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/engine ${CMAKE_BINARY_DIR}/app)
# The languages' scripts (Chinese, Japanese, Korean), the emoji of prompt texts, and Qt's
# own texts in the interface language (dialog buttons, context menus).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, fonts-noto-color-emoji, qt6-translations-l10n")

# Read by cpack when it makes the package: adds the QML modules' packages to Depends.
set(CPACK_LW_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_LW_MODULE_DIR ${PROJECT_SOURCE_DIR}/cmake)
set(CPACK_LW_QT_VERSION ${Qt6_VERSION})
get_target_property(CPACK_LW_QMAKE Qt6::qmake IMPORTED_LOCATION)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/LanternWisePackageDepends.cmake)

include(CPack)
