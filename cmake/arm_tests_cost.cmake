# The cost measurements of the ARM builds (bench/arm_cost.sh), included per
# ARM platform by cmake/arm_builds.cmake. Once for all platforms, on the
# host: the qemu plugin that counts the guest's instructions
# (bench/qemu_insn_count.c), and the cost driver (bench/arm_loop_driver.cpp)
# over the x86_64 deliverable, counted the same way under qemu-x86_64 for the
# comparison. Per platform: a short count, which shows that the plugin loads
# into this qemu and that the driver's loops run; and the real-time call watch
# around the compiled-in builds and the plugin processor
# (bench/arm_call_watch.cpp).
if(NOT TARGET gatecomp_qemu_insn_count)
  add_library(gatecomp_qemu_insn_count MODULE ${CMAKE_SOURCE_DIR}/bench/qemu_insn_count.c)
  target_compile_options(gatecomp_qemu_insn_count PRIVATE -O2 -Wall -Wextra -Werror -fvisibility=hidden)
  set_target_properties(gatecomp_qemu_insn_count PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/arm-cost)

  if("x86_64-linux" IN_LIST GATECOMP_PLATFORMS AND TARGET gatecomp_host_kit)
    set(cost_driver gatecomp_arm_loop_driver_x86_64-linux)
    add_executable(${cost_driver} ${CMAKE_SOURCE_DIR}/bench/arm_loop_driver.cpp ${CMAKE_SOURCE_DIR}/bench/settings.cpp
      ${CMAKE_SOURCE_DIR}/bench/signals.cpp)
    target_include_directories(${cost_driver} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include
      ${CMAKE_SOURCE_DIR}/bench)
    target_compile_definitions(${cost_driver} PRIVATE GATECOMP_COST_DIST="${GATECOMP_DIST_DIR}/x86_64-linux")
    target_compile_options(${cost_driver} PRIVATE -O2 -ffp-contract=off -Wall -Wextra -Werror)
    target_link_libraries(${cost_driver} PRIVATE gatecomp_host_kit)
    set_target_properties(${cost_driver} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/arm-cost)
    get_property(cost_libs GLOBAL PROPERTY GATECOMP_DELIVERABLES_x86_64-linux)
    if(cost_libs)
      add_dependencies(${cost_driver} ${cost_libs})
    endif()
    unset(cost_libs)
    unset(cost_driver)
  endif()
endif()

# Two blocks and four of the stereo loop: the plugin's count grows with the
# blocks, and the script reads it.
add_test(NAME ${platform}.cost.count
  COMMAND ${CMAKE_SOURCE_DIR}/bench/arm_cost.sh --check ${CMAKE_BINARY_DIR} ${platform})

# No call into the compiled-in builds or the plugin processor allocates,
# locks or enters the kernel.
add_test(NAME ${platform}.realtime.call_watch
  COMMAND ${GATECOMP_ARM_RUN_${platform}} ${build}/gatecomp_arm_call_watch_${platform}
          ${build}/libgatecomp_watch_probe.so)
