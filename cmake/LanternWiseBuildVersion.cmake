# The version of this build, as About and the Debian package show it. A tagged release
# (HEAD at the tag v<PROJECT_VERSION>) is the plain release version; any other commit is
# the release version followed by +git<commit date>.<commits>.<hash>, for example
# 1.0.0+git20261218.412.5380b10: the commit's date (UTC) and the number of commits up to
# it rise from one commit to the next, so a later build's package version orders after
# an earlier one's and apt offers it as an upgrade. The release version orders before
# all of its snapshots.
#
# Without git (a source tree exported from the repository, git missing, or a tree git
# does not trust) the build is the plain release version, which a configure line states;
# LW_VERSION_OVERRIDE sets the version of such a build by hand (a distributor's
# snapshot). A shallow clone counts only the commits it holds: its versions order among
# themselves but not against a full clone's.
#
# Included, sets LW_BUILD_VERSION, LW_BUILD_VERSION_NOTE (the changelog's line on what was
# built) and LW_BUILD_DATE_RFC2822 (the commit's date; empty for a release or without git,
# where the release date stands), and makes configuring run again whenever HEAD moves, so
# an incremental build never keeps the version of an older commit.
# Run as a script, prints the version of one commit:
#   cmake -DSOURCE_DIR=. -DRELEASE=1.0.0 [-DCOMMIT=HEAD~1] -P cmake/LanternWiseBuildVersion.cmake

# lw_git_build_version(SOURCE_DIR RELEASE COMMIT <version> <note> <date>): the version of
# COMMIT of the repository at SOURCE_DIR; the plain release version, and an empty date,
# when SOURCE_DIR is not the top of a repository git reads.
function(lw_git_build_version source_dir release commit out_version out_note out_date)
  set(version ${release})
  set(note "Release ${release}.")
  set(date_rfc2822 "")
  set(status "git reads no history of this tree: the plain release version")
  find_package(Git QUIET)
  set(toplevel "")
  if(GIT_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} rev-parse --show-toplevel
      OUTPUT_VARIABLE toplevel OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
    if(failed)
      set(toplevel "")
    endif()
  endif()
  # A tree inside some other repository (an export unpacked in a checkout) is not ours.
  file(REAL_PATH "${source_dir}" source_dir)
  if(toplevel)
    file(REAL_PATH "${toplevel}" toplevel)
  endif()
  set(from_git FALSE)
  if(toplevel STREQUAL source_dir)
    set(from_git TRUE)
    set(git ${GIT_EXECUTABLE} -C ${source_dir})
    execute_process(COMMAND ${git} log -1 --abbrev=7 --format=%ct%x20%h ${commit}
      OUTPUT_VARIABLE head OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${git} rev-list --count ${commit}
      OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${git} describe --tags --exact-match --match v${release} ${commit}
      OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE untagged)
    string(REPLACE " " ";" head "${head}")
    list(LENGTH head fields)
    if(NOT untagged)
      set(status "the release tag ${tag}")
    elseif(fields EQUAL 2 AND count MATCHES "^[0-9]+$")
      list(GET head 0 seconds)
      list(GET head 1 hash)
      execute_process(COMMAND date -u -d @${seconds} +%Y%m%d OUTPUT_VARIABLE day OUTPUT_STRIP_TRAILING_WHITESPACE)
      execute_process(COMMAND date -u -R -d @${seconds} OUTPUT_VARIABLE date_rfc2822 OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(version "${release}+git${day}.${count}.${hash}")
      set(note "Build of commit ${hash} (${count} commits), after release ${release}.")
      set(status "commit ${hash}")
    else()
      set(status "git gives no commit ${commit} here: the plain release version")
    endif()
  endif()
  set(${out_version} ${version} PARENT_SCOPE)
  set(${out_note} ${note} PARENT_SCOPE)
  set(${out_date} "${date_rfc2822}" PARENT_SCOPE)
  set(LW_BUILD_VERSION_STATUS "${status}" PARENT_SCOPE)
  set(LW_BUILD_FROM_GIT ${from_git} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  if(NOT DEFINED COMMIT)
    set(COMMIT HEAD)
  endif()
  lw_git_build_version(${SOURCE_DIR} ${RELEASE} ${COMMIT} version note date)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${version}")
  return()
endif()

set(LW_VERSION_OVERRIDE "" CACHE STRING "Version of this build (empty: from git, or the release version)")
if(LW_VERSION_OVERRIDE)
  set(LW_BUILD_VERSION ${LW_VERSION_OVERRIDE})
  set(LW_BUILD_VERSION_NOTE "Build ${LW_VERSION_OVERRIDE} of release ${PROJECT_VERSION}.")
  set(LW_BUILD_DATE_RFC2822 "")
  set(LW_BUILD_VERSION_STATUS "LW_VERSION_OVERRIDE")
else()
  lw_git_build_version(${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} HEAD
    LW_BUILD_VERSION LW_BUILD_VERSION_NOTE LW_BUILD_DATE_RFC2822)
  # HEAD, the branch it names and the packed refs: a commit, a checkout or a reset changes
  # one of them, and the next build configures again.
  if(LW_BUILD_FROM_GIT)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} symbolic-ref -q HEAD
      OUTPUT_VARIABLE lw_branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    foreach(lw_ref HEAD logs/HEAD packed-refs ${lw_branch})
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute --git-path ${lw_ref}
        OUTPUT_VARIABLE lw_ref_path OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(lw_ref_path AND EXISTS "${lw_ref_path}")
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${lw_ref_path}")
      endif()
    endforeach()
  endif()
endif()
message(STATUS "Build version: ${LW_BUILD_VERSION} (${LW_BUILD_VERSION_STATUS}; LW_VERSION_OVERRIDE sets another)")
