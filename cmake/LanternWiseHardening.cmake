# Debian's hardening flags, as dpkg-buildflags gives them for a package built with every
# hardening feature (DEB_BUILD_MAINT_OPTIONS=hardening=+all): source fortification, the
# stack protector, format-string checks, and a relocation table made read-only at start
# (-z relro -z now). Only those: the optimisation and debug options stay the build type's.
# Not in Debug builds (fortification needs the optimiser) nor with the sanitizers.
find_program(LW_DPKG_BUILDFLAGS dpkg-buildflags)
if(LW_DPKG_BUILDFLAGS AND NOT LW_WITH_ASAN)
  set(lw_hardening_compile "")
  set(lw_hardening_link "")
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
        ${LW_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag ${flags})
      if(flag MATCHES "^-Wl,-z,(relro|now)$")
        list(APPEND lw_hardening_link ${flag})
      elseif(flag MATCHES "^(-D_FORTIFY_SOURCE=[0-9]|-fstack-protector.*|-fstack-clash-protection|-fcf-protection.*|-Wformat|-Werror=format-security)$")
        list(APPEND lw_hardening_compile ${flag})
      endif()
    endforeach()
  endforeach()
  message(STATUS "Hardening (dpkg-buildflags): ${lw_hardening_compile} ${lw_hardening_link}")
  target_compile_options(lw_warnings INTERFACE $<$<NOT:$<CONFIG:Debug>>:${lw_hardening_compile}>)
  target_link_options(lw_warnings INTERFACE $<$<NOT:$<CONFIG:Debug>>:${lw_hardening_link}>)
endif()
