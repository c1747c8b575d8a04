# What the Debian packages of every architecture share (amd64 from
# cmake/packaging.cmake, arm64 and armhf from arm/packaging.cmake): the
# package's name, maintainer, revision, section and fields, its documents as
# Debian wants them, and the stripping of the staged binaries.
#
#   gatecomp_debian_package(ARCH SUMMARY DESCRIPTION STRIP TOOL_RUN TOOL_TARGET OVERRIDES)
#
# sets the CPack variables for a package of ARCH (include(CPack) after it)
# and adds the documents' rules: the copyright file, the changelogs
# compressed with gzip -9n (no name or time stamp, so the bytes only depend
# on the text), the manual page made from the help texts of the tool that
# TOOL_RUN runs (the target TOOL_TARGET, or a command that runs it) and the
# lintian overrides file OVERRIDES, all as COMPONENT doc. DESCRIPTION is the
# paragraph that says what this package holds, after the one every package
# shares; STRIP the strip program of ARCH's binaries.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(GATECOMP_PACKAGE_MAINTAINER "gatecomp developers <gatecomp-devel@example.org>" CACHE STRING
  "The Maintainer field of the Debian package")
set(GATECOMP_PACKAGE_REVISION 1 CACHE STRING "Debian revision of the package (the part after the version)")
set(GATECOMP_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR})

# What every package's description starts with.
set(GATECOMP_PACKAGE_ABOUT "A noise gate and compressor for electric guitar and bass: a level detector
with attack and release, a compressor on a soft-knee gain curve, a noise gate
and an output gain, for one channel or a linked pair.")

macro(gatecomp_debian_package arch summary description strip tool_run tool_target overrides)
  gatecomp_debian_documents("${tool_run}" ${tool_target} ${overrides})
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGE_NAME gatecomp)
  set(CPACK_PACKAGE_VERSION ${GATECOMP_PACKAGE_VERSION})
  set(CPACK_PACKAGE_CONTACT "${GATECOMP_PACKAGE_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${summary}")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
  set(CPACK_STRIP_FILES OFF)
  set(CPACK_PRE_BUILD_SCRIPTS ${GATECOMP_DEBIAN_DIR}/strip.cmake)
  set(CPACK_GATECOMP_STRIP ${strip})
  set(CPACK_GATECOMP_STRIP_PROGRAMS ${CMAKE_INSTALL_BINDIR}/gatecomp)

  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_RELEASE ${GATECOMP_PACKAGE_REVISION})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${arch})
  set(CPACK_DEBIAN_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The dependencies come from the libraries the binaries link
  # (dpkg-shlibdeps, which finds those of another architecture in its
  # multiarch folders by their ELF format), so they cannot go stale.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The extended description; CPack puts the summary above it.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${GATECOMP_PACKAGE_ABOUT}\n.\n${description}")
endmacro()

function(gatecomp_debian_documents tool_run tool_target overrides)
  set(PROJECT_NAME gatecomp)
  set(PROJECT_VERSION ${GATECOMP_PACKAGE_VERSION})
  set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/gatecomp)
  set(staging ${CMAKE_BINARY_DIR}/debian)
  set(docs)
  configure_file(${GATECOMP_DEBIAN_DIR}/changelog.Debian.in ${staging}/changelog.Debian @ONLY)
  foreach(changelog changelog.Debian:${staging}/changelog.Debian changelog:${GATECOMP_DEBIAN_DIR}/../../CHANGELOG.md)
    string(REPLACE ":" ";" changelog "${changelog}")
    list(GET changelog 0 name)
    list(GET changelog 1 text)
    cmake_path(NORMAL_PATH text)
    add_custom_command(
      OUTPUT ${staging}/${name}.gz
      COMMAND gzip -9n -c ${text} > ${staging}/${name}.gz
      DEPENDS ${text}
      VERBATIM)
    list(APPEND docs ${staging}/${name}.gz)
  endforeach()
  # The manual page, made from the tool's help texts.
  add_custom_command(
    OUTPUT ${staging}/gatecomp.1.gz
    COMMAND ${CMAKE_COMMAND} -DGATECOMP=${tool_run} -DVERSION=${GATECOMP_PACKAGE_VERSION}
            -DOUT=${staging}/gatecomp.1 -P ${GATECOMP_DEBIAN_DIR}/manpage.cmake
    COMMAND gzip -9nf ${staging}/gatecomp.1
    DEPENDS ${tool_target} ${GATECOMP_DEBIAN_DIR}/manpage.cmake
    VERBATIM)
  add_custom_target(gatecomp_package_docs ALL DEPENDS ${docs} ${staging}/gatecomp.1.gz)
  install(FILES ${docs} ${GATECOMP_DEBIAN_DIR}/copyright DESTINATION ${doc_dir} COMPONENT doc)
  install(FILES ${staging}/gatecomp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT doc)
  install(FILES ${overrides} DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME gatecomp COMPONENT doc)
endfunction()
