# The installed layout (GNUInstallDirs below the prefix):
#   bin/lanternwise                      the executable
#   lib/lanternwise/                     the project's own shared libraries, private to it
#   share/applications, icons, metainfo  what the desktop finds the application by
# The executable reaches its libraries through RPATH, relative to where it lies, so a
# prefix can be moved and nothing of the build tree is needed at run time.
include(GNUInstallDirs)

# The reverse-DNS id: the desktop entry's and the icons' file names, the metadata's id.
# The application names the installed entry by this id (LinuxUrlSchemeRegistration.h).
set(LW_APP_ID app.lanternwise.LanternWise)
set(LW_PRIVATE_LIBDIR lib/lanternwise)

# lw_install_executable(<target> <installed name>)
function(lw_install_executable target name)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../${LW_PRIVATE_LIBDIR}")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The build tree keeps the target's own name (tests and scripts start it by that
  # name); installed, it is the lower-case command users type.
  set(from "$<TARGET_FILE_NAME:${target}>")
  install(CODE "
    set(dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    if(NOT \"${from}\" STREQUAL \"${name}\")
      file(RENAME \"\${dir}/${from}\" \"\${dir}/${name}\")
    endif()")
endfunction()

# lw_install_private_libraries(<target>...): shared libraries into LW_PRIVATE_LIBDIR,
# each finding the others beside itself.
function(lw_install_private_libraries)
  foreach(target ${ARGN})
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${target} LIBRARY DESTINATION ${LW_PRIVATE_LIBDIR} NAMELINK_SKIP)
  endforeach()
endfunction()

# lw_install_gzipped(<file> <destination>): installs <file>.gz (a path relative to the
# current source folder, or absolute), compressed at build time as Debian wants it: at
# the highest level and without a time stamp, so two builds of one source give the same
# package.
function(lw_install_gzipped file destination)
  find_program(LW_GZIP gzip REQUIRED)
  get_filename_component(source ${file} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  get_filename_component(name ${file} NAME)
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${LW_GZIP} -9nc ${source} > ${packed}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER ${name} id)
  add_custom_target(lw_gzip_${id} ALL DEPENDS ${packed})
  install(FILES ${packed} DESTINATION ${destination})
endfunction()
