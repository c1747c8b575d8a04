# The Debian package (Debian 12, amd64): everything `cmake --install` puts in
# place, under /usr, built from the build tree by
#
#   cpack -G DEB --config build/CPackConfig.cmake -B build/package
#
# Its dependencies come from the libraries the binaries link (dpkg-shlibdeps),
# so they cannot go stale. Binaries are stripped of their local symbols as
# Debian wants them (cmake/debian/strip.cmake); what they load and export
# stays byte for byte as built and tested, which the package test checks.
# What it shares with the ARM packages (arm/packaging.cmake) is in
# cmake/debian/package.cmake.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/debian/package.cmake)

set(GATECOMP_PACKAGE_VERSION ${PROJECT_VERSION})
gatecomp_debian_package(amd64
  "guitar noise gate and compressor: processing library, tool and plugins"
  "This package holds the processing library in its fifteen builds (three
release lines for five processor families, for i386 and x86_64 Linux and
32-bit Windows), the gatecomp command-line tool that processes WAV, FLAC and
AIFF files and draws plots, the plugins (mono and linked stereo, with
presets) as LV2, CLAP and VST3, and the headers,
host kit, pkg-config file and CMake package for writing hosts."
  strip $<TARGET_FILE:gatecomp> gatecomp ${CMAKE_SOURCE_DIR}/cmake/debian/lintian-overrides)

include(CPack)

if(GATECOMP_BUILD_TESTS)
  list(LENGTH GATECOMP_BUILDS build_count)
  add_test(NAME package.deb
    COMMAND ${CMAKE_SOURCE_DIR}/host/tests/package_test.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR}
            ${GATECOMP_DIST_DIR} ${CMAKE_BINARY_DIR}/package-test ${PROJECT_VERSION} ${build_count})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/tarball.cmake)
