# The ARM gatecomp tool (arm/tool.cmake) of ${platform} under qemu-user,
# included per ARM platform by cmake/arm_builds.cmake: on the guitar take it
# writes the x86_64 tool's samples bit for bit (arm/tests/tool_test.sh).
#
# The tool runs with `-L /`, the target's runtime from Debian multiarch (the
# libc6, libstdc++6 of the target's architecture that libsndfile1-dev:<arch>
# brings), not the cross runtime in /usr/<triple>: with the cross runtime's
# dynamic loader the C library is still taken from multiarch, where the
# loader's cache finds it, and that pair, of two builds of the C library,
# hangs in the first pthread_create (the tool reads and writes on threads
# of their own).
if(NOT TARGET gatecomp OR NOT TARGET gatecomp_lv2_audio_tool)
  return()
endif()
if(NOT EXISTS /usr/lib/${triple}/pkgconfig/sndfile.pc OR NOT EXISTS /usr/lib/${triple}/pkgconfig/cairo.pc)
  message(STATUS "No ${platform} gatecomp tool to test: libsndfile1-dev and libcairo2-dev of the target are not "
                 "installed (tools/install-deps.sh)")
  return()
endif()
add_test(NAME ${platform}.tool.same-as-x86_64
  COMMAND ${CMAKE_SOURCE_DIR}/arm/tests/tool_test.sh "${GATECOMP_QEMU_${platform}} -L / ${build}/bin/gatecomp"
          $<TARGET_FILE:gatecomp> $<TARGET_FILE:gatecomp_lv2_audio_tool> ${build}/tool-test)
set_tests_properties(${platform}.tool.same-as-x86_64 PROPERTIES TIMEOUT 300)
