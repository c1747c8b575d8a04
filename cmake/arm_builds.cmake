# ARM Linux (aarch64, armhf): a cross build of arm/ per target with clang
# and Debian's cross runtime packages (cmake/<platform>.cmake), and its
# tests here under qemu-user, with -L to the target's runtime. A target whose
# toolchain is not installed is left out with a message (tools/install-deps.sh
# installs it).
option(GATECOMP_ARM "Also build for ARM Linux (aarch64, armhf) with clang and test under qemu-user" ON)
if(NOT GATECOMP_ARM)
  return()
endif()
find_program(GATECOMP_CLANGXX clang++)
# A part file added to cmake/ (arm_tests_<part>.cmake) is seen without a
# fresh configure.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR})
find_program(GATECOMP_LLD ld.lld)
include(ExternalProject)
# The package settings given to this build, given to the ARM packages too.
set(arm_package_settings "")
foreach(setting GATECOMP_PACKAGE_MAINTAINER GATECOMP_PACKAGE_REVISION)
  if(DEFINED ${setting})
    list(APPEND arm_package_settings "-D${setting}=${${setting}}")
  endif()
endforeach()

# platform, triple, qemu program
set(GATECOMP_ARM_TARGETS "aarch64-linux aarch64-linux-gnu qemu-aarch64" "armhf-linux arm-linux-gnueabihf qemu-arm")
set(GATECOMP_ARM_PLATFORMS "")
foreach(entry IN LISTS GATECOMP_ARM_TARGETS)
  string(REPLACE " " ";" entry "${entry}")
  list(GET entry 0 platform)
  list(GET entry 1 triple)
  list(GET entry 2 qemu)
  find_program(GATECOMP_QEMU_${platform} ${qemu})
  file(GLOB libstdcxx /usr/lib/gcc-cross/${triple}/*/libstdc++.so)
  if(NOT GATECOMP_CLANGXX OR NOT GATECOMP_LLD OR NOT EXISTS /usr/${triple}/lib/crt1.o OR NOT libstdcxx
     OR NOT GATECOMP_QEMU_${platform})
    message(STATUS "No clang, lld, ${triple} cross runtime or ${qemu}: no ${platform} build (tools/install-deps.sh)")
    continue()
  endif()
  list(APPEND GATECOMP_ARM_PLATFORMS ${platform})
  set(build ${CMAKE_BINARY_DIR}/${platform})
  set(GATECOMP_ARM_BUILD_${platform} ${build})
  # Runs a program of the target: qemu-user with the target's runtime from
  # Debian multiarch (libc6:<arch>, libstdc++6:<arch>), loader and libraries
  # alike. The cross runtime in /usr/<triple> is for linking: its loader
  # with the multiarch C library, which the loader's cache finds, hangs a
  # program at its first thread.
  set(GATECOMP_ARM_RUN_${platform} ${GATECOMP_QEMU_${platform}} -L /)
  ExternalProject_Add(gatecomp_${platform}
    SOURCE_DIR ${CMAKE_SOURCE_DIR}/arm
    BINARY_DIR ${build}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/${platform}.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
      -DGATECOMP_ROOT=${CMAKE_SOURCE_DIR}
      -DGATECOMP_VERSION=${PROJECT_VERSION}
      ${arm_package_settings}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")
  if(GATECOMP_BUILD_TESTS)
    # The compiled-in builds give the x86_64 deliverables' digests bit for bit.
    add_test(NAME ${platform}.reference-digests
      COMMAND ${GATECOMP_ARM_RUN_${platform}} ${build}/gatecomp_reference_check_${platform}
              check ${CMAKE_SOURCE_DIR}/reference/digests.txt)
    add_test(NAME ${platform}.fp_modes COMMAND ${GATECOMP_ARM_RUN_${platform}} ${build}/gatecomp_fp_modes_test)
    # The tests of what else arm/ builds, one file each (cmake/arm_tests_<part>.cmake),
    # with `platform`, `triple`, `build` and GATECOMP_ARM_RUN_${platform} set.
    foreach(part plugins tool packaging cost tarball)
      if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/arm_tests_${part}.cmake)
        include(${CMAKE_CURRENT_LIST_DIR}/arm_tests_${part}.cmake)
      endif()
    endforeach()
  endif()
endforeach()
