# The plugins for ARM Linux, as for 64-bit Windows with the processing
# compiled in (gatecomp_built_in_builds): the LV2 bundle gatecomp.lv2 (both
# plugins, the x86_64 bundle's layout and description), the CLAP and VST3
# plugins (mono and linked stereo) of the plugin framework, each with the
# editor where the target's cairo and X11 are installed (Debian multiarch
# libcairo2-dev:<arch>, libx11-dev:<arch>), and the test hosts the main
# build runs under qemu-user (cmake/arm_tests_plugins.cmake): our LV2 host,
# CLAP host and VST3 loader.
#
#   bundles/lv2/gatecomp.lv2/          gatecomp_lv2.so, gatecomp_lv2_ui.so, *.ttl
#   bundles/clap/gatecomp/             gatecomp-mono.clap, gatecomp-stereo.clap
#   bundles/vst3/gatecomp-<variant>.vst3/Contents/<arch>-linux/gatecomp-<variant>.so
set(GATECOMP_DPF_DIR /usr/share/dpf CACHE PATH "The plugin framework's sources (Debian dpf-source)")
find_package(PkgConfig REQUIRED)
pkg_check_modules(GATECOMP_ARM_LV2 IMPORTED_TARGET lv2)
if(NOT EXISTS ${GATECOMP_DPF_DIR}/distrho/DistrhoPluginMain.cpp OR NOT GATECOMP_ARM_LV2_FOUND)
  message(STATUS "No plugin framework in ${GATECOMP_DPF_DIR} (dpf-source) or no LV2 headers for the target "
                 "(lv2-dev:<arch>): no ${GATECOMP_PLATFORM} plugins")
  return()
endif()
set(plugins ${GATECOMP_ROOT}/plugins)
set(out ${CMAKE_BINARY_DIR}/bundles)
# The VST3 bundle's folder of the binary: the machine name Linux reports
# (uname -m), as VST3 hosts look for it.
if(GATECOMP_PLATFORM STREQUAL "aarch64-linux")
  set(vst3_arch aarch64-linux)
else()
  set(vst3_arch armv7l-linux)
endif()
string(REPLACE "." ";" version_parts ${GATECOMP_VERSION})
list(GET version_parts 1 version_minor)
list(GET version_parts 2 version_patch)

# The processing: the kit's plugin processor over the compiled-in builds.
add_library(gatecomp_plugin_processing STATIC ${plugins}/dpf/built_in_processing.cpp)
target_include_directories(gatecomp_plugin_processing PRIVATE ${GATECOMP_ROOT})
target_link_libraries(gatecomp_plugin_processing PUBLIC gatecomp_built_in_builds gatecomp_host_kit)
target_compile_options(gatecomp_plugin_processing PRIVATE -O2 -Wall -Wextra -Werror -fvisibility=hidden)
set_target_properties(gatecomp_plugin_processing PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The editor's core with its cairo painter, where the target has cairo.
pkg_check_modules(GATECOMP_ARM_CAIRO IMPORTED_TARGET cairo)
pkg_check_modules(GATECOMP_ARM_X11 IMPORTED_TARGET x11)
if(GATECOMP_ARM_CAIRO_FOUND AND GATECOMP_ARM_X11_FOUND)
  include(${plugins}/editor/editor_core.cmake)
  add_library(gatecomp_editor_core STATIC ${GATECOMP_EDITOR_CORE_SOURCES} ${plugins}/editor/cairo_painter.cpp)
  target_link_libraries(gatecomp_editor_core PUBLIC PkgConfig::GATECOMP_ARM_CAIRO gatecomp_host_kit)
  target_compile_definitions(gatecomp_editor_core PUBLIC GATECOMP_EDITOR_CAIRO)
  target_compile_options(gatecomp_editor_core PRIVATE -O2 -Wall -Wextra -Werror)
  set_target_properties(gatecomp_editor_core PROPERTIES POSITION_INDEPENDENT_CODE ON)
else()
  message(STATUS "No cairo or X11 for ${GATECOMP_PLATFORM} (libcairo2-dev:<arch>, libx11-dev:<arch>): "
                 "the ${GATECOMP_PLATFORM} plugins without their editor")
endif()

# LV2: the plugins of plugins/lv2/plugin.cpp over the compiled-in builds
# (plugins/lv2/processing.h), the editor's binary, and the bundle's
# description and presets, written by the program that writes the x86_64
# bundle's, run under qemu-user.
set(lv2_bundle ${out}/lv2/gatecomp.lv2)
add_library(gatecomp_lv2 MODULE ${plugins}/lv2/plugin.cpp)
target_compile_definitions(gatecomp_lv2 PRIVATE GATECOMP_LV2_BUILT_IN_PROCESSING)
target_include_directories(gatecomp_lv2 PRIVATE ${GATECOMP_ROOT})
target_link_libraries(gatecomp_lv2 PRIVATE gatecomp_built_in_builds gatecomp_host_kit PkgConfig::GATECOMP_ARM_LV2)
target_compile_options(gatecomp_lv2 PRIVATE -O2 -Wall -Wextra -Werror -fvisibility=hidden)
target_link_options(gatecomp_lv2 PRIVATE -Wl,--no-undefined)
set_target_properties(gatecomp_lv2 PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${lv2_bundle})
if(TARGET gatecomp_editor_core)
  add_library(gatecomp_lv2_ui MODULE ${plugins}/lv2/ui/x11_ui.cpp)
  target_link_libraries(gatecomp_lv2_ui PRIVATE gatecomp_editor_core PkgConfig::GATECOMP_ARM_X11
                                                PkgConfig::GATECOMP_ARM_LV2)
  target_compile_options(gatecomp_lv2_ui PRIVATE -O2 -Wall -Wextra -Werror -fvisibility=hidden)
  target_link_options(gatecomp_lv2_ui PRIVATE -Wl,--no-undefined)
  set_target_properties(gatecomp_lv2_ui PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${lv2_bundle})
endif()
configure_file(${plugins}/lv2/bundle/manifest.ttl.in ${CMAKE_BINARY_DIR}/plugins-manifest.ttl @ONLY)
add_executable(gatecomp_lv2_bundle_files ${plugins}/lv2/bundle_files.cpp ${plugins}/lv2/plugin_description.cpp
  ${plugins}/lv2/preset_files.cpp ${plugins}/lv2/turtle.cpp)
target_link_libraries(gatecomp_lv2_bundle_files PRIVATE gatecomp_host_kit)
target_compile_options(gatecomp_lv2_bundle_files PRIVATE -O2 -Wall -Wextra -Werror)
if(GATECOMP_PLATFORM STREQUAL "aarch64-linux")
  find_program(GATECOMP_ARM_QEMU_PROGRAM qemu-aarch64 REQUIRED)
else()
  find_program(GATECOMP_ARM_QEMU_PROGRAM qemu-arm REQUIRED)
endif()
set_target_properties(gatecomp_lv2_bundle_files PROPERTIES
  CROSSCOMPILING_EMULATOR "${GATECOMP_ARM_QEMU_PROGRAM};-L;/usr/${GATECOMP_ARM_TRIPLE}")
add_custom_command(
  OUTPUT ${lv2_bundle}/gatecomp.ttl ${lv2_bundle}/manifest.ttl ${lv2_bundle}/presets.ttl
  COMMAND gatecomp_lv2_bundle_files ${CMAKE_BINARY_DIR}/plugins-manifest.ttl ${lv2_bundle}
          ${version_minor} ${version_patch}
  DEPENDS gatecomp_lv2_bundle_files ${CMAKE_BINARY_DIR}/plugins-manifest.ttl
  COMMENT "Writing the description and presets of the ${GATECOMP_PLATFORM} gatecomp.lv2")
add_custom_target(gatecomp_lv2_description ALL
  DEPENDS ${lv2_bundle}/gatecomp.ttl ${lv2_bundle}/manifest.ttl ${lv2_bundle}/presets.ttl)
add_dependencies(gatecomp_lv2 gatecomp_lv2_description)

# CLAP and VST3: the framework's sources with our patches, as on x86_64 and
# Windows.
set(GATECOMP_PLUGIN_VERSION ${GATECOMP_VERSION})
include(${plugins}/plugin_targets.cmake)
include(${plugins}/editor/dpf_ui.cmake)
foreach(variant mono stereo)
  gatecomp_plugin_target(gatecomp_${variant}_clap ${variant} CLAP gatecomp_plugin_processing)
  gatecomp_plugin_editor(gatecomp_${variant}_clap CLAP)
  set_target_properties(gatecomp_${variant}_clap PROPERTIES
    OUTPUT_NAME gatecomp-${variant} SUFFIX ".clap" LIBRARY_OUTPUT_DIRECTORY ${out}/clap/gatecomp)
  gatecomp_plugin_target(gatecomp_${variant}_vst3 ${variant} VST3 gatecomp_plugin_processing)
  gatecomp_plugin_editor(gatecomp_${variant}_vst3 VST3)
  set_target_properties(gatecomp_${variant}_vst3 PROPERTIES
    OUTPUT_NAME gatecomp-${variant} LIBRARY_OUTPUT_DIRECTORY ${out}/vst3/gatecomp-${variant}.vst3/Contents/${vst3_arch})
endforeach()

# The test hosts, run by the main build's tests under qemu-user.
set(tests ${plugins}/tests)
add_executable(gatecomp_lv2_host ${tests}/lv2_host.cpp ${tests}/turtle_graph.cpp ${tests}/wav_file.cpp
  ${tests}/process_hooks_none.cpp)
target_link_libraries(gatecomp_lv2_host PRIVATE PkgConfig::GATECOMP_ARM_LV2 ${CMAKE_DL_LIBS})
target_compile_options(gatecomp_lv2_host PRIVATE -O2 -Wall -Wextra -Werror)
add_executable(gatecomp_clap_host ${tests}/clap_host.cpp ${tests}/wav_file.cpp ${tests}/process_hooks_none.cpp)
target_include_directories(gatecomp_clap_host SYSTEM PRIVATE ${GATECOMP_DPF_PLUGIN_DIR}/src)
add_executable(gatecomp_vst3_loader ${tests}/vst3_loader.cpp ${tests}/wav_file.cpp ${tests}/process_hooks_none.cpp)
target_include_directories(gatecomp_vst3_loader SYSTEM PRIVATE ${GATECOMP_DPF_DIR}/distrho/src)
foreach(host gatecomp_clap_host gatecomp_vst3_loader)
  target_link_libraries(${host} PRIVATE gatecomp_host_kit)
  target_compile_options(${host} PRIVATE -O2 -Wall -Wextra -Werror)
endforeach()

# Where hosts look for them, the amd64 package's places: /usr/lib/lv2,
# /usr/lib/clap and /usr/lib/vst3 (not the multiarch library folder, which
# LV2, CLAP and VST3 hosts do not search). Shared objects are loaded, not
# run: read-only for all.
set(GATECOMP_LV2_INSTALL_DIR lib/lv2 CACHE PATH "Where cmake --install puts gatecomp.lv2")
set(GATECOMP_CLAP_INSTALL_DIR lib/clap CACHE PATH "Where cmake --install puts the CLAP plugins' folder gatecomp/")
set(GATECOMP_VST3_INSTALL_DIR lib/vst3 CACHE PATH "Where cmake --install puts the VST3 bundles")
install(DIRECTORY ${lv2_bundle} DESTINATION ${GATECOMP_LV2_INSTALL_DIR} COMPONENT plugins
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${out}/clap/gatecomp DESTINATION ${GATECOMP_CLAP_INSTALL_DIR} COMPONENT plugins
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${out}/vst3/ DESTINATION ${GATECOMP_VST3_INSTALL_DIR} COMPONENT plugins
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
