# The Debian package (Debian 12, amd64): everything `cmake --install` puts in
# place, under /usr, built from the build tree by
#
#   cpack -G DEB --config build/CPackConfig.cmake -B build/package
#
# Its dependencies come from the libraries the binaries link (dpkg-shlibdeps),
# so they cannot go stale. Binaries are stripped of their local symbols as
# Debian wants them (cmake/debian/strip.cmake); what they load and export
# stays byte for byte as built and tested, which the package test checks.
include_guard(GLOBAL)
include(GNUInstallDirs)

set(GATECOMP_PACKAGE_MAINTAINER "gatecomp developers <gatecomp-devel@example.org>" CACHE STRING
  "The Maintainer field of the Debian package")
set(GATECOMP_PACKAGE_REVISION 1 CACHE STRING "Debian revision of the package (the part after the version)")

set(package_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${PROJECT_NAME})
set(package_files ${CMAKE_SOURCE_DIR}/cmake/debian)
set(package_staging ${CMAKE_BINARY_DIR}/debian)

# Documentation as Debian wants it: the copyright file, and the changelogs
# compressed with gzip -9n (no name or time stamp, so the bytes only depend
# on the text).
configure_file(${package_files}/changelog.Debian.in ${package_staging}/changelog.Debian @ONLY)
foreach(changelog changelog.Debian:${package_staging}/changelog.Debian changelog:${CMAKE_SOURCE_DIR}/CHANGELOG.md)
  string(REPLACE ":" ";" changelog "${changelog}")
  list(GET changelog 0 name)
  list(GET changelog 1 text)
  add_custom_command(
    OUTPUT ${package_staging}/${name}.gz
    COMMAND gzip -9n -c ${text} > ${package_staging}/${name}.gz
    DEPENDS ${text}
    VERBATIM)
  list(APPEND package_docs ${package_staging}/${name}.gz)
endforeach()
# The manual page, made from the tool's help texts.
add_custom_command(
  OUTPUT ${package_staging}/gatecomp.1.gz
  COMMAND ${CMAKE_COMMAND} -DGATECOMP=$<TARGET_FILE:gatecomp> -DVERSION=${PROJECT_VERSION}
          -DOUT=${package_staging}/gatecomp.1 -P ${package_files}/manpage.cmake
  COMMAND gzip -9nf ${package_staging}/gatecomp.1
  DEPENDS gatecomp ${package_files}/manpage.cmake
  VERBATIM)
add_custom_target(gatecomp_package_docs ALL DEPENDS ${package_docs} ${package_staging}/gatecomp.1.gz)
install(FILES ${package_docs} ${package_files}/copyright DESTINATION ${package_doc_dir} COMPONENT doc)
install(FILES ${package_staging}/gatecomp.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT doc)
install(FILES ${package_files}/lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${PROJECT_NAME} COMPONENT doc)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${GATECOMP_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "guitar noise gate and compressor: processing library, tool and plugins")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES OFF)
set(CPACK_PRE_BUILD_SCRIPTS ${package_files}/strip.cmake)
set(CPACK_GATECOMP_STRIP_PROGRAMS ${CMAKE_INSTALL_BINDIR}/gatecomp)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${GATECOMP_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The extended description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A noise gate and compressor for electric guitar and bass: a level detector
with attack and release, a compressor on a soft-knee gain curve, a noise gate
and an output gain, for one channel or a linked pair.
.
This package holds the processing library in its fifteen builds (three
release lines for five processor families, for i386 and x86_64 Linux and
32-bit Windows), the gatecomp command-line tool that processes WAV, FLAC and
AIFF files and draws plots, the plugins (mono and linked stereo, with
presets) as LV2, CLAP and VST3, and the headers,
host kit, pkg-config file and CMake package for writing hosts.")

include(CPack)

if(GATECOMP_BUILD_TESTS)
  list(LENGTH GATECOMP_BUILDS build_count)
  add_test(NAME package.deb
    COMMAND ${CMAKE_SOURCE_DIR}/host/tests/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            ${GATECOMP_DIST_DIR} ${CMAKE_BINARY_DIR}/package-test ${PROJECT_VERSION} ${build_count})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/tarball.cmake)
