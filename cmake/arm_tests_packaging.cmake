# The Debian package of ${platform} (arm/packaging.cmake), included per ARM
# platform by cmake/arm_builds.cmake: built and checked against the amd64
# package's paths, unpacked and its tool run under qemu-user
# (arm/tests/package_test.sh), as cmake/arm_tests_tool.cmake runs the tool.
if(NOT TARGET gatecomp OR NOT TARGET gatecomp_lv2_audio_tool)
  return()
endif()
if(NOT EXISTS /usr/lib/${triple}/pkgconfig/sndfile.pc OR NOT EXISTS /usr/lib/${triple}/pkgconfig/cairo.pc)
  message(STATUS "No ${platform} Debian package to test: it needs the ${platform} tool")
  return()
endif()
if(platform STREQUAL "aarch64-linux")
  set(package_arch arm64)
else()
  set(package_arch armhf)
endif()
add_test(NAME ${platform}.package.deb
  COMMAND ${CMAKE_SOURCE_DIR}/arm/tests/package_test.sh ${build} ${package_arch} ${triple}
          "${GATECOMP_QEMU_${platform}} -L /" ${CMAKE_BINARY_DIR} $<TARGET_FILE:gatecomp>
          $<TARGET_FILE:gatecomp_lv2_audio_tool> ${PROJECT_VERSION} ${build}/package-test)
set_tests_properties(${platform}.package.deb PROPERTIES TIMEOUT 600)
unset(package_arch)
