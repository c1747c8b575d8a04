# The cost of the processing on the device (bench/arm_cost.sh): a driver
# that runs one frame loop over the benchmark's guitar take, for counting its
# instructions per frame under qemu-user with the counting plugin
# (bench/qemu_insn_count.c, built for the host by cmake/arm_tests_cost.cmake).
#
# Besides the compiled-in builds, the driver holds GENERIC_MULTI_CORE once more
# with the NaN fix-ups of the ARM forms left out (asSse2 returning the ARM
# unit's result as it is): the difference of the two counts is what the
# fix-ups cost. That copy exists only in this program; its NaN results are
# the ARM unit's, not SSE2's. It is compiled from a copy of
# dsp/isa_ops_arm.h, made here, that an include directory ahead of the
# checkout puts in place of the original, and under a namespace of its own
# (the macro `gatecomp` renames it): otherwise the frame loops and steps the
# compiler keeps out of line, templates of the same names as the compiled-in
# build's, would be merged with those at link time, one copy for both.
set(cost_forms ${GATECOMP_ROOT}/dsp/isa_ops_arm.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${cost_forms})
file(READ ${cost_forms} cost_text)
set(cost_fixup "(static Real asSse2\\(Real r, Real a, Real b\\) {)[^}]*}")
string(REGEX MATCH "${cost_fixup}" cost_found "${cost_text}")
set(cost_unchecked "")
if(cost_found)
  string(REGEX REPLACE "${cost_fixup}" "\\1\n        (void)a;\n        (void)b;\n        return r;\n    }"
         cost_text "${cost_text}")
  set(cost_include ${CMAKE_CURRENT_BINARY_DIR}/unchecked_forms)
  file(CONFIGURE OUTPUT ${cost_include}/dsp/isa_ops_arm.h CONTENT "${cost_text}" @ONLY)
  foreach(build IN LISTS GATECOMP_BUILDS)
    gatecomp_build_fields(${build} line target isa fp_mode tune)
    if(NOT line EQUAL 3 OR NOT target STREQUAL "GENERIC_MULTI_CORE")
      continue()
    endif()
    set(unit gatecomp_unchecked_${target})
    add_library(${unit} OBJECT ${GATECOMP_ROOT}/dsp/mono_entry.cpp ${GATECOMP_ROOT}/dsp/stereo_entry.cpp)
    gatecomp_isa_flags(isa_flags ${GATECOMP_PLATFORM} ${isa} ${tune})
    # The copy first: dsp/isa_ops.h includes "dsp/isa_ops_arm.h" through the
    # include path.
    target_include_directories(${unit} PRIVATE ${cost_include} ${GATECOMP_ROOT} ${GATECOMP_ROOT}/include)
    target_compile_definitions(${unit} PRIVATE
      gatecomp=gatecomp_unchecked
      GATECOMP_RELEASE_LINE=${line}
      GATECOMP_TARGET=${target}
      GuitarGateCompMproc=${unit}_mono
      GuitarGateCompSproc=${unit}_stereo)
    target_compile_options(${unit} PRIVATE ${isa_flags} ${GATECOMP_COMMON_FLAGS})
    set(cost_unchecked $<TARGET_OBJECTS:${unit}>)
  endforeach()
else()
  message(WARNING "arm/cost.cmake: no asSse2 in ${cost_forms}: the cost driver has no build without the NaN fix-ups")
endif()

set(cost_driver gatecomp_arm_loop_driver_${GATECOMP_PLATFORM})
add_executable(${cost_driver} ${GATECOMP_ROOT}/bench/arm_loop_driver.cpp ${GATECOMP_ROOT}/bench/settings.cpp
  ${GATECOMP_ROOT}/bench/signals.cpp ${cost_unchecked})
target_include_directories(${cost_driver} PRIVATE ${GATECOMP_ROOT} ${GATECOMP_ROOT}/include ${GATECOMP_ROOT}/bench)
if(cost_unchecked)
  target_compile_definitions(${cost_driver} PRIVATE GATECOMP_COST_UNCHECKED=1)
endif()
target_compile_options(${cost_driver} PRIVATE -O2 -Wall -Wextra -Werror)
target_link_libraries(${cost_driver} PRIVATE gatecomp_built_in_builds)

# The real-time call watch (realtime/watch) around the compiled-in builds and
# the plugin processor, run under qemu-user by cmake/arm_tests_cost.cmake: the
# watch's interposed allocator and system-call wrappers work in the emulated
# program as natively, since they live in the target's own C library calls.
set(cost_watch ${GATECOMP_ROOT}/realtime/watch)
add_library(gatecomp_watch_probe MODULE ${cost_watch}/watch_probe.c ${cost_watch}/watch_probe_new.cpp)
target_compile_options(gatecomp_watch_probe PRIVATE -O2 -Wall -Wextra -Werror -fvisibility=hidden)
set(cost_exe gatecomp_arm_call_watch_${GATECOMP_PLATFORM})
add_executable(${cost_exe} ${GATECOMP_ROOT}/bench/arm_call_watch.cpp ${cost_watch}/call_watch.c
  ${cost_watch}/call_watch_new.cpp ${cost_watch}/watch_report.cpp)
target_include_directories(${cost_exe} PRIVATE ${cost_watch} ${GATECOMP_ROOT} ${GATECOMP_ROOT}/include)
target_compile_options(${cost_exe} PRIVATE -O2 -Wall -Wextra -Werror)
# Exported, the interposed functions come first for every loaded library.
set_target_properties(${cost_exe} PROPERTIES ENABLE_EXPORTS ON)
target_link_libraries(${cost_exe} PRIVATE gatecomp_built_in_builds)
add_dependencies(${cost_exe} gatecomp_watch_probe)
unset(cost_watch)
unset(cost_exe)
unset(cost_forms)
unset(cost_text)
unset(cost_fixup)
unset(cost_found)
unset(cost_unchecked)
unset(cost_driver)
