# The Debian package of this ARM target (arm64 or armhf): the tool with its
# digests (arm/tool.cmake, COMPONENT tool), the plugins where this build
# makes them (arm/plugins.cmake, COMPONENT plugins) and the documents, at the
# amd64 package's paths under /usr, built by
#
#   cpack --config build/<platform>/CPackConfig.cmake -B build/<platform>/package
#
# with the fields, documents and stripping of every architecture's package
# (cmake/debian/package.cmake). Its dependencies are computed by
# dpkg-shlibdeps for the target's architecture, from the multiarch libraries
# the binaries link. It holds no deliverables, headers or host kit: on ARM the
# processing is compiled into the tool and the plugins.
if(NOT GATECOMP_ARM_TOOL)
  message(STATUS "No ${GATECOMP_PLATFORM} Debian package: it needs the ${GATECOMP_PLATFORM} tool")
  return()
endif()
if(GATECOMP_PLATFORM STREQUAL "aarch64-linux")
  set(package_arch arm64)
  set(package_machines "64-bit ARM (aarch64)")
else()
  set(package_arch armhf)
  set(package_machines "32-bit ARM (ARMv7 with hard float)")
endif()
find_program(GATECOMP_ARM_STRIP NAMES ${GATECOMP_ARM_TRIPLE}-strip llvm-strip)
if(NOT GATECOMP_ARM_STRIP)
  message(STATUS "No ${GATECOMP_PLATFORM} Debian package: no strip for ${GATECOMP_ARM_TRIPLE} "
                 "(binutils-${GATECOMP_ARM_TRIPLE}; tools/install-deps.sh)")
  return()
endif()

# The amd64 package's lintian overrides, but those for its deliverables,
# which this package does not hold: a comment and the overrides after it
# go together.
file(STRINGS ${GATECOMP_ROOT}/cmake/debian/lintian-overrides override_lines)
set(overrides_text "")
set(pending_comment "")
foreach(line IN LISTS override_lines)
  if(line MATCHES "^#")
    if(NOT previous_was_comment)
      set(pending_comment "")
    endif()
    string(APPEND pending_comment "${line}\n")
    set(previous_was_comment ON)
    continue()
  endif()
  set(previous_was_comment OFF)
  if(line MATCHES "usr/lib/gatecomp/|/deliverables/")
    continue()
  endif()
  string(APPEND overrides_text "${pending_comment}${line}\n")
  set(pending_comment "")
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian/lintian-overrides CONTENT "${overrides_text}" @ONLY)
unset(previous_was_comment)

# What it holds: the plugins once this build makes them.
if(TARGET gatecomp_lv2)
  set(package_summary "guitar noise gate and compressor: tool and plugins")
  set(package_holds "It holds the gatecomp command-line tool that processes WAV, FLAC and AIFF
files and draws plots, and the plugins (mono and linked stereo, with
presets) as LV2, CLAP and VST3. The processing is compiled into them from
the library's sources and gives the results of its x86_64 builds bit for
bit.")
else()
  set(package_summary "guitar noise gate and compressor: tool")
  set(package_holds "It holds the gatecomp command-line tool that processes WAV, FLAC and AIFF
files and draws plots. The processing is compiled into it from the
library's sources and gives the results of its x86_64 builds bit for bit.")
endif()

include(${GATECOMP_ROOT}/cmake/debian/package.cmake)
set(GATECOMP_PACKAGE_VERSION ${GATECOMP_VERSION})
gatecomp_debian_package(${package_arch} "${package_summary}"
  "This package is for ${package_machines} Linux.\n${package_holds}"
  ${GATECOMP_ARM_STRIP} ${GATECOMP_TOOL_RUN} gatecomp ${CMAKE_BINARY_DIR}/debian/lintian-overrides)
# The tool, the plugins and the documents: nothing else this build installs.
set(CPACK_INSTALL_CMAKE_PROJECTS
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};tool;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};plugins;/"
  "${CMAKE_BINARY_DIR};${PROJECT_NAME};doc;/")
include(CPack)
