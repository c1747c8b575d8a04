# The 64-bit Windows installer (NSIS), built on demand:
#
#   cmake --build build --target gatecomp_windows_installer
#
# writes build/release/gatecomp-<version>-windows-x64-setup.exe from the
# Windows plugins of this build (packaging/windows/). Given a 64-bit Windows
# build of the gatecomp tool (GATECOMP_WINDOWS_TOOL_DIR: gatecomp.exe and its
# DLLs), the installer carries the tool too, with its help in the Start menu.
# Included from plugins/CMakeLists.txt, beside the Windows plugin targets.
if(NOT TARGET gatecomp_plugins_win64)
  return()
endif()
find_program(GATECOMP_MAKENSIS makensis)
set(GATECOMP_WINDOWS_TOOL_DIR "" CACHE PATH
  "gatecomp.exe for 64-bit Windows with its DLLs, for the Windows installer (none: the plugins only)")

# The publisher Windows shows: the maker the plugins tell their hosts.
file(STRINGS ${CMAKE_SOURCE_DIR}/include/gatecomp/plugin_identity.h maker_line REGEX "kPluginMaker = \"")
string(REGEX REPLACE ".*kPluginMaker = \"([^\"]*)\".*" "\\1" GATECOMP_INSTALLER_PUBLISHER "${maker_line}")
if(GATECOMP_INSTALLER_PUBLISHER STREQUAL "")
  message(FATAL_ERROR "No kPluginMaker in include/gatecomp/plugin_identity.h")
endif()

set(installer_dir ${CMAKE_SOURCE_DIR}/packaging/windows)
set(GATECOMP_WINDOWS_INSTALLER_ARGS
  -DMAKENSIS=${GATECOMP_MAKENSIS} -DNSI=${installer_dir}/gatecomp.nsi
  -DPLUGINS=${GATECOMP_WIN64_BUILD}/bundles -DGATECOMP=$<TARGET_FILE:gatecomp>
  -DVERSION=${PROJECT_VERSION} -DPUBLISHER=${GATECOMP_INSTALLER_PUBLISHER})
set(installer_name gatecomp-${PROJECT_VERSION}-windows-x64-setup.exe)
add_custom_target(gatecomp_windows_installer
  COMMAND ${CMAKE_COMMAND} ${GATECOMP_WINDOWS_INSTALLER_ARGS} -DTOOL_DIR=${GATECOMP_WINDOWS_TOOL_DIR}
          -DSTAGE=${CMAKE_BINARY_DIR}/windows-installer-stage -DOUT=${CMAKE_BINARY_DIR}/release/${installer_name}
          -P ${installer_dir}/make_installer.cmake
  BYPRODUCTS ${CMAKE_BINARY_DIR}/release/${installer_name}
  COMMENT "Making release/${installer_name}"
  VERBATIM)
add_dependencies(gatecomp_windows_installer gatecomp_plugins_win64 gatecomp)

if(GATECOMP_BUILD_TESTS)
  # Installed and uninstalled silently under Wine in a prefix of its own; the
  # plugins from where Windows hosts look, through the CLAP and VST3 tests.
  # Without a Windows build of the tool, a stand-in tool checks its part.
  add_test(NAME plugins.x86_64-windows.installer
    COMMAND ${installer_dir}/installer_test.sh ${CMAKE_BINARY_DIR}/wineprefix-installer
            ${CMAKE_BINARY_DIR}/plugins/tests/x86_64-windows-installer ${GATECOMP_WIN64_BUILD} ${PROJECT_VERSION}
            ${GATECOMP_INSTALLER_PUBLISHER} $<TARGET_FILE:gatecomp_lv2_audio_tool> $<TARGET_FILE:gatecomp>
            ${CMAKE_BINARY_DIR}/lv2/bundles/gatecomp.lv2 "${GATECOMP_WINDOWS_TOOL_DIR}"
            ${CMAKE_COMMAND} ${GATECOMP_WINDOWS_INSTALLER_ARGS})
  set_tests_properties(plugins.x86_64-windows.installer PROPERTIES
    RESOURCE_LOCK wineprefix-installer SKIP_RETURN_CODE 77 TIMEOUT 1500)
endif()
