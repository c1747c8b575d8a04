# The gatecomp tool for ARM Linux: the x86_64 tool's sources over this
# target's host kit, with the builds compiled in (gatecomp_built_in_builds)
# in place of loading deliverables (host/cli/deliverable_choice_built_in.cpp
# instead of deliverable_choice_loaded.cpp), libsndfile and cairo from Debian
# multiarch (libsndfile1-dev:<arch>, libcairo2-dev:<arch>; tools/install-deps.sh).
# Without them there is no ARM tool, with a message. `gatecomp selftest`
# checks the compiled-in builds against the x86_64 deliverables' digests,
# installed beside the tool as on x86_64.
#
# Besides the tool: gatecomp_run_<platform>, a script that runs the tool
# under qemu-user, for what the build itself runs (the manual page).
set(GATECOMP_ARM_TOOL OFF)
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(GATECOMP_SNDFILE IMPORTED_TARGET sndfile)
  pkg_check_modules(GATECOMP_CAIRO IMPORTED_TARGET cairo)
endif()
if(NOT GATECOMP_SNDFILE_FOUND OR NOT GATECOMP_CAIRO_FOUND)
  message(STATUS "No gatecomp tool for ${GATECOMP_PLATFORM}: libsndfile and cairo of the target are not installed "
                 "(libsndfile1-dev and libcairo2-dev of its Debian architecture; tools/install-deps.sh)")
  return()
endif()
set(GATECOMP_ARM_TOOL ON)
include(GNUInstallDirs)

# The reference checks of `gatecomp selftest`, on the ARM floating-point
# registers.
set(ref ${GATECOMP_ROOT}/reference)
add_library(gatecomp_reference_${GATECOMP_PLATFORM} STATIC
  ${ref}/corpus.cpp ${ref}/case_run.cpp ${ref}/check.cpp ${ref}/digest_file.cpp ${ref}/fp_registers_arm.cpp)
target_include_directories(gatecomp_reference_${GATECOMP_PLATFORM} PUBLIC ${ref} ${GATECOMP_ROOT}
  ${GATECOMP_ROOT}/include)
target_compile_options(gatecomp_reference_${GATECOMP_PLATFORM} PRIVATE -O2 -Wall -Wextra -Werror)
target_link_libraries(gatecomp_reference_${GATECOMP_PLATFORM} PUBLIC gatecomp_host_kit)

# Every source of the tool but main() and the loading of deliverables.
set(cli ${GATECOMP_ROOT}/host/cli)
file(GLOB tool_sources CONFIGURE_DEPENDS ${cli}/*.cpp)
list(REMOVE_ITEM tool_sources ${cli}/main.cpp ${cli}/deliverable_choice_loaded.cpp)
add_library(gatecomp_cli_core STATIC ${tool_sources})
file(RELATIVE_PATH installed_digests_relative "/prefix/${CMAKE_INSTALL_BINDIR}"
  "/prefix/${CMAKE_INSTALL_DATADIR}/gatecomp/digests.txt")
target_compile_definitions(gatecomp_cli_core PRIVATE
  GATECOMP_SOURCE_DIGESTS="${ref}/digests.txt"
  GATECOMP_INSTALLED_DIGESTS_RELATIVE="${installed_digests_relative}")
target_include_directories(gatecomp_cli_core PUBLIC ${cli} PRIVATE ${GATECOMP_ROOT})
target_compile_options(gatecomp_cli_core PRIVATE ${GATECOMP_HOST_FLAGS})
target_link_libraries(gatecomp_cli_core PUBLIC gatecomp_reference_${GATECOMP_PLATFORM} gatecomp_built_in_builds
  gatecomp_host_kit PkgConfig::GATECOMP_SNDFILE PkgConfig::GATECOMP_CAIRO m)

add_executable(gatecomp ${cli}/main.cpp)
target_compile_definitions(gatecomp PRIVATE GATECOMP_VERSION="${GATECOMP_VERSION}")
target_compile_options(gatecomp PRIVATE ${GATECOMP_HOST_FLAGS})
target_link_libraries(gatecomp PRIVATE gatecomp_cli_core)
set_target_properties(gatecomp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

install(TARGETS gatecomp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)
install(FILES ${ref}/digests.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/gatecomp COMPONENT tool)

# The tool under qemu-user with the target's runtime from Debian multiarch,
# as the main build's tests run it (cmake/arm_tests_tool.cmake says why not
# the cross runtime).
if(GATECOMP_PLATFORM STREQUAL "aarch64-linux")
  find_program(GATECOMP_QEMU qemu-aarch64 REQUIRED)
else()
  find_program(GATECOMP_QEMU qemu-arm REQUIRED)
endif()
set(GATECOMP_TOOL_RUN ${CMAKE_BINARY_DIR}/gatecomp_run_${GATECOMP_PLATFORM})
file(CONFIGURE OUTPUT ${GATECOMP_TOOL_RUN} CONTENT
"#!/bin/sh
exec '${GATECOMP_QEMU}' -L / '${CMAKE_BINARY_DIR}/bin/gatecomp' \"$@\"
" @ONLY)
file(CHMOD ${GATECOMP_TOOL_RUN} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
