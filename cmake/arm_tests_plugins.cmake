# The ARM plugins of ${platform} (arm/plugins.cmake) under qemu-user, in our
# hosts built for the target: the LV2 bundle in our LV2 host, the CLAP
# plugins in our CLAP host, the VST3 bundles in our VST3 loader. The checks
# are those of the x86_64 plugins' tests, against the x86_64 tool and the
# x86_64 bundle's deliverables, so the ARM plugins give the x86_64 plugins'
# bits. Each takes a few seconds: a host's run of the half-second take takes
# about a tenth of a second under qemu-user. The editor is built but not run
# here: under Debian 12's qemu-user (7.2) the framework's priority-inheritance
# mutexes hang the editor's host at the first contended unlock
# (FUTEX_UNLOCK_PI fails with EPERM).
# (As arm/plugins.cmake, which builds them only with the framework and the
# target's LV2 headers.)
if(NOT TARGET gatecomp OR NOT TARGET gatecomp_lv2_audio_tool OR NOT TARGET gatecomp_clap_host
   OR NOT EXISTS /usr/lib/${triple}/pkgconfig/lv2.pc)
  message(STATUS "No x86_64 plugins or tool, or no LV2 headers for ${platform} (lv2-dev): no ${platform} plugin tests")
  return()
endif()
set(run "${GATECOMP_ARM_RUN_${platform}}")
string(REPLACE ";" " " run "${run}")
set(x86_64_bundle ${CMAKE_BINARY_DIR}/lv2/bundles/gatecomp.lv2)
set(tests ${CMAKE_SOURCE_DIR}/plugins/tests)
add_test(NAME ${platform}.plugins.lv2
  COMMAND ${tests}/lv2_host_test.sh "${run} ${build}/gatecomp_lv2_host" ${build}/bundles/lv2/gatecomp.lv2
          $<TARGET_FILE:gatecomp_lv2_audio_tool> $<TARGET_FILE:gatecomp> ${x86_64_bundle}
          ${CMAKE_BINARY_DIR}/plugins/tests/${platform}-lv2)
add_test(NAME ${platform}.plugins.clap
  COMMAND ${tests}/clap_test.sh "${run} ${build}/gatecomp_clap_host" ${build}/bundles/clap/gatecomp
          $<TARGET_FILE:gatecomp_lv2_audio_tool> $<TARGET_FILE:gatecomp> ${x86_64_bundle}
          ${CMAKE_BINARY_DIR}/plugins/tests/${platform}-clap)
add_test(NAME ${platform}.plugins.vst3
  COMMAND ${tests}/vst3_test.sh "${run} ${build}/gatecomp_vst3_loader" ${build}/bundles/vst3
          $<TARGET_FILE:gatecomp_lv2_audio_tool> $<TARGET_FILE:gatecomp> ${x86_64_bundle}
          ${CMAKE_BINARY_DIR}/plugins/tests/${platform}-vst3)
set_tests_properties(${platform}.plugins.lv2 ${platform}.plugins.clap ${platform}.plugins.vst3 PROPERTIES
  TIMEOUT 300)
