# The Linux tarball of ${platform} (arm/tarball.cmake), included per ARM
# platform by cmake/arm_builds.cmake: built in the ARM build, unpacked,
# installed into a fresh HOME and uninstalled, its tool and plugins run from
# there under qemu-user (arm/tests/tarball_test.sh).
# (As arm/tarball.cmake, which makes it where the target's tool and plugins
# with their editor are built.)
if(NOT TARGET gatecomp_lv2_audio_tool)
  return()
endif()
foreach(library sndfile cairo x11 lv2)
  if(NOT EXISTS /usr/lib/${triple}/pkgconfig/${library}.pc)
    message(STATUS "No ${platform} Linux tarball to test: it needs the ${platform} tool and plugins "
                   "(${library} of the target; tools/install-deps.sh)")
    return()
  endif()
endforeach()
if(platform STREQUAL "aarch64-linux")
  set(tarball_loader /lib/ld-linux-aarch64.so.1)
else()
  set(tarball_loader /lib/ld-linux-armhf.so.3)
endif()
string(REGEX REPLACE "-linux$" "" tarball_machine ${platform})
add_test(NAME ${platform}.package.tarball
  COMMAND ${CMAKE_SOURCE_DIR}/arm/tests/tarball_test.sh ${build} ${tarball_machine} ${triple}
          "${GATECOMP_QEMU_${platform}} -L /" ${tarball_loader} ${PROJECT_VERSION}
          $<TARGET_FILE:gatecomp_lv2_audio_tool> ${build}/tarball-test)
set_tests_properties(${platform}.package.tarball PROPERTIES TIMEOUT 600)
unset(tarball_loader)
unset(tarball_machine)
