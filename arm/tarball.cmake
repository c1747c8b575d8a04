# The Linux tarball of this ARM target, for systems without dpkg: on demand
# (not in `all`),
#
#   cmake --build build/<platform> --target gatecomp_linux_tarball
#
# writes build/<platform>/release/gatecomp-<version>-linux-<machine>.tar.gz,
# the machine named as Debian, Raspberry Pi OS and their users name these
# systems: aarch64 (aarch64-linux) and armhf (armhf-linux; the kernel says
# armv7l). It holds what this target's Debian package (arm/packaging.cmake)
# installs of the plugins and the tool, with its digests and manual page,
# staged by the same install rules and stripped by the same script with this
# target's strip, laid out as the x86_64 tarball (cmake/tarball.cmake) with
# its install.sh and README.txt (packaging/linux/), in their texts for a
# tool and plugins with the processing compiled in: no deliverables.
string(REGEX REPLACE "-linux$" "" tarball_machine ${GATECOMP_PLATFORM})
if(GATECOMP_PLATFORM STREQUAL "aarch64-linux")
  set(tarball_machines "64-bit ARM (aarch64, also arm64)")
else()
  set(tarball_machines "32-bit ARM (ARMv7 with hard float: armhf)")
endif()
set(tarball_configured ${CMAKE_BINARY_DIR}/packaging/linux)
set(tarball_out ${CMAKE_BINARY_DIR}/release)
set(tarball_name gatecomp-${GATECOMP_VERSION}-linux-${tarball_machine})
find_program(GATECOMP_ARM_STRIP NAMES ${GATECOMP_ARM_TRIPLE}-strip llvm-strip)

# What it needs of this build: the tool, the plugins with their editor
# (arm/tool.cmake, arm/plugins.cmake), the documents of the package and a
# strip for the target.
set(tarball_problem "")
set(tarball_targets gatecomp gatecomp_package_docs gatecomp_lv2 gatecomp_lv2_ui gatecomp_lv2_description
    gatecomp_mono_clap gatecomp_stereo_clap gatecomp_mono_vst3 gatecomp_stereo_vst3)
foreach(target IN LISTS tarball_targets)
  if(NOT TARGET ${target})
    string(APPEND tarball_problem " no target ${target};")
  endif()
endforeach()
if(NOT vst3_arch)
  string(APPEND tarball_problem " no VST3 binary folder (arm/plugins.cmake's vst3_arch);")
endif()
if(NOT GATECOMP_ARM_STRIP)
  string(APPEND tarball_problem " no strip for ${GATECOMP_ARM_TRIPLE} (binutils-${GATECOMP_ARM_TRIPLE});")
endif()
foreach(dir GATECOMP_LV2_INSTALL_DIR GATECOMP_CLAP_INSTALL_DIR GATECOMP_VST3_INSTALL_DIR)
  if(IS_ABSOLUTE "${${dir}}")
    string(APPEND tarball_problem " ${dir} is the absolute path ${${dir}} (configure without it);")
  endif()
endforeach()

if(tarball_problem)
  message(STATUS "No ${GATECOMP_PLATFORM} Linux tarball:${tarball_problem}")
  add_custom_target(gatecomp_linux_tarball
    COMMAND ${CMAKE_COMMAND} -E echo "gatecomp_linux_tarball: cannot be made:${tarball_problem}"
    COMMAND ${CMAKE_COMMAND} -E false
    VERBATIM)
  return()
endif()
include(${GATECOMP_ROOT}/packaging/linux/tarball_texts.cmake)
gatecomp_tarball_texts(OUT_DIR ${tarball_configured} VERSION ${GATECOMP_VERSION} MACHINE ${tarball_machine}
  VST3_ARCH ${vst3_arch} MACHINES "${tarball_machines}")
add_custom_target(gatecomp_linux_tarball
  COMMAND ${GATECOMP_ROOT}/packaging/linux/make_tarball.sh --machine ${tarball_machine} --strip ${GATECOMP_ARM_STRIP}
          ${CMAKE_BINARY_DIR} ${GATECOMP_ROOT} ${GATECOMP_VERSION} ${tarball_out} ${tarball_configured}
          ${GATECOMP_LV2_INSTALL_DIR} ${GATECOMP_CLAP_INSTALL_DIR} ${GATECOMP_VST3_INSTALL_DIR}
  COMMENT "Making ${tarball_out}/${tarball_name}.tar.gz"
  VERBATIM)
add_dependencies(gatecomp_linux_tarball ${tarball_targets})
