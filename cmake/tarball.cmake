# The Linux tarball, for systems without dpkg: on demand (not in `all`),
#
#   cmake --build build --target gatecomp_linux_tarball
#
# writes build/release/gatecomp-<version>-linux-x86_64.tar.gz. It holds what
# the Debian package installs of the plugins and the tool, staged by the same
# install rules and stripped by the same script (cmake/debian/strip.cmake),
# laid out as a prefix (bin/, lib/, share/) so that the tool runs where it is
# unpacked, with install.sh, README.txt, the copyright file and the changelog
# (packaging/linux/). Included from cmake/packaging.cmake.
#
# It also writes build/packaging/release.conf, which tools/release.sh reads:
# the version and where the other release files come from.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(ExternalProject)

set(tarball_files ${CMAKE_SOURCE_DIR}/packaging/linux)
set(tarball_configured ${CMAKE_BINARY_DIR}/packaging/linux)
set(GATECOMP_RELEASE_DIR ${CMAKE_BINARY_DIR}/release)

# install.sh puts the deliverables where the installed tool looks for them,
# relative to its own directory (the tool's GATECOMP_INSTALLED_DIST_RELATIVE,
# ../lib/gatecomp): tarball_dist_dir, relative to the prefix.
set(tarball_dist_dir "")
if(TARGET gatecomp_cli_core)
  get_target_property(tool_definitions gatecomp_cli_core COMPILE_DEFINITIONS)
  foreach(definition IN LISTS tool_definitions)
    if(definition MATCHES "^GATECOMP_INSTALLED_DIST_RELATIVE=\"?\\.\\./([^\"]+)\"?$")
      set(tarball_dist_dir ${CMAKE_MATCH_1})
    endif()
  endforeach()
endif()
include(${tarball_files}/tarball_texts.cmake)
if(tarball_dist_dir)
  gatecomp_tarball_texts(OUT_DIR ${tarball_configured} VERSION ${PROJECT_VERSION} MACHINE x86_64
    VST3_ARCH x86_64-linux DIST_DIR ${tarball_dist_dir})
endif()

# The tarball's layout is a prefix: every directory it takes from the install
# rules must be relative, and the tool must find its deliverables and digests
# from bin/ as it does in /usr/local.
set(tarball_problem "")
if(NOT tarball_dist_dir)
  string(APPEND tarball_problem " the tool does not find its deliverables from its own directory's parent;")
endif()
foreach(dir GATECOMP_LV2_INSTALL_DIR GATECOMP_CLAP_INSTALL_DIR GATECOMP_VST3_INSTALL_DIR)
  if(NOT DEFINED ${dir})
    string(APPEND tarball_problem " ${dir} is not defined (no such plugins in this build);")
  elseif(IS_ABSOLUTE "${${dir}}")
    string(APPEND tarball_problem " ${dir} is the absolute path ${${dir}} (configure without it);")
  endif()
endforeach()
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share"
   OR NOT CMAKE_INSTALL_MANDIR STREQUAL "share/man")
  string(APPEND tarball_problem " the tarball needs the install directories bin, share and share/man;")
endif()
set(tarball_targets gatecomp gatecomp_package_docs gatecomp_lv2 gatecomp_lv2_ui gatecomp_lv2_presets
    gatecomp_lv2_deliverables gatecomp_mono_clap gatecomp_stereo_clap gatecomp_mono_vst3 gatecomp_stereo_vst3
    gatecomp_plugin_deliverables)
foreach(target IN LISTS tarball_targets)
  if(NOT TARGET ${target})
    string(APPEND tarball_problem " no target ${target};")
  endif()
endforeach()

if(tarball_problem)
  message(STATUS "No Linux tarball:${tarball_problem}")
  add_custom_target(gatecomp_linux_tarball
    COMMAND ${CMAKE_COMMAND} -E echo "gatecomp_linux_tarball: cannot be made:${tarball_problem}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
else()
  add_custom_target(gatecomp_linux_tarball
    COMMAND ${tarball_files}/make_tarball.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION}
            ${GATECOMP_RELEASE_DIR} ${tarball_configured} ${GATECOMP_LV2_INSTALL_DIR} ${GATECOMP_CLAP_INSTALL_DIR}
            ${GATECOMP_VST3_INSTALL_DIR} ${tarball_dist_dir}
    COMMENT "Making ${GATECOMP_RELEASE_DIR}/gatecomp-${PROJECT_VERSION}-linux-x86_64.tar.gz"
    VERBATIM)
  # The install rules it stages need every deliverable of every Linux
  # platform (the tarball keeps x86_64-linux's), the tool, its manual page and
  # the plugins with their copies of the deliverables.
  add_dependencies(gatecomp_linux_tarball ${tarball_targets})
  foreach(platform IN LISTS GATECOMP_PLATFORMS)
    get_property(deliverables GLOBAL PROPERTY GATECOMP_DELIVERABLES_${platform})
    if(deliverables)
      add_dependencies(gatecomp_linux_tarball ${deliverables})
    endif()
  endforeach()
endif()

# For tools/release.sh, once every target is known: the cross builds that
# make the two Windows zips, whether the Windows installer has a target, and
# the ARM builds, each of which makes its Linux tarball (arm/tarball.cmake).
set(windows_kit_build "")
set(windows_plugins_build "")
set(arm_builds "")
foreach(platform IN LISTS GATECOMP_ARM_PLATFORMS)
  list(APPEND arm_builds ${GATECOMP_ARM_BUILD_${platform}})
endforeach()
string(REPLACE ";" " " arm_builds "${arm_builds}")
if(TARGET gatecomp_windows)
  ExternalProject_Get_Property(gatecomp_windows BINARY_DIR)
  set(windows_kit_build ${BINARY_DIR})
endif()
if(TARGET gatecomp_plugins_win64)
  ExternalProject_Get_Property(gatecomp_plugins_win64 BINARY_DIR)
  set(windows_plugins_build ${BINARY_DIR})
endif()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/packaging/release.conf CONTENT
"# Written by cmake/tarball.cmake for tools/release.sh.
version='${PROJECT_VERSION}'
deb_revision='${GATECOMP_PACKAGE_REVISION}'
release_dir='${GATECOMP_RELEASE_DIR}'
windows_kit_build='${windows_kit_build}'
windows_plugins_build='${windows_plugins_build}'
windows_installer_target='$<TARGET_EXISTS:gatecomp_windows_installer>'
arm_builds='${arm_builds}'
")

# Both tests build in this tree (the tarball; every release file), which
# copies the deliverables into the plugins again: they run alone, so that
# nothing is rewritten under another test.
if(GATECOMP_BUILD_TESTS AND NOT tarball_problem AND TARGET gatecomp_clap_host AND TARGET gatecomp_vst3_loader)
  add_test(NAME package.tarball
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/tests/tarball_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION}
            $<TARGET_FILE:gatecomp_clap_host> $<TARGET_FILE:gatecomp_vst3_loader>
            $<TARGET_FILE:gatecomp_lv2_audio_tool> ${CMAKE_BINARY_DIR}/packaging/tarball-test)
  add_test(NAME package.release
    COMMAND ${CMAKE_SOURCE_DIR}/packaging/tests/release_test.sh ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}
            ${CMAKE_BINARY_DIR}/packaging/release-test)
  set_tests_properties(package.tarball package.release PROPERTIES RUN_SERIAL TRUE TIMEOUT 1800)
endif()
