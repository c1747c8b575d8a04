# The deliverables of the build matrix (module/builds.txt, read by
# cmake/build_table.cmake) and the compiler flags of each instruction set per
# platform. module/this_build.h checks at compile time that the flags given
# here agree with the build's profile.

include(${CMAKE_CURRENT_LIST_DIR}/build_table.cmake)
# The table's rows as macro rows for the profile table, in this build's
# generated headers, which every target of the project may include.
gatecomp_read_build_table(${CMAKE_BINARY_DIR}/generated)
include_directories(${CMAKE_BINARY_DIR}/generated)

# The fixed-capacity string class, carried by release line 3 only.
set(GATECOMP_STRING_SOURCES
  ${CMAKE_SOURCE_DIR}/util/fixed_string.cpp
  ${CMAKE_SOURCE_DIR}/util/fixed_string_format.cpp
  ${CMAKE_SOURCE_DIR}/util/fixed_string_search.cpp)

set(GATECOMP_COMMON_FLAGS
  -O2 -ffp-contract=off -fno-fast-math -fvisibility=hidden -fvisibility-inlines-hidden
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -Wall -Wextra -Werror)

# Compile flags of an instruction set on a platform.
function(gatecomp_isa_flags out platform isa tune)
  set(tune -mtune=${tune})
  # Every SSE2 build is tuned for current processors: tuned for the old
  # Athlons, the compiler chains frames through false register dependencies
  # (measured up to 2.2x slower). Tuning never changes a result.
  if(isa STREQUAL "Sse2")
    set(tune -mtune=generic)
  endif()
  if(platform MATCHES "^(aarch64|armhf)-linux$")
    # ARM Linux (clang): only the SSE2 builds, in the ARM forms of
    # dsp/isa_ops_arm.h; the toolchain file (cmake/<platform>.cmake) sets the
    # floating-point unit and -ffp-contract=off for every unit.
    set(flags "")
  elseif(platform STREQUAL "i386-linux" OR platform STREQUAL "i686-windows")
    if(isa STREQUAL "X87")
      # i486 has neither conditional moves nor SSE.
      set(flags -march=i486 ${tune} -mfpmath=387 -mno-sse -mno-mmx)
    elseif(isa STREQUAL "X87Sse")
      set(flags -march=pentium3 ${tune} -mfpmath=387 -mno-sse2)
    else()
      set(flags -march=pentium4 ${tune} -msse2 -mfpmath=sse)
    endif()
  else()
    # x86-64 always has SSE2 for moves and the calling convention; the x87
    # builds still do all arithmetic on the x87 unit.
    if(isa STREQUAL "Sse2")
      set(flags -mfpmath=sse)
    else()
      set(flags -mfpmath=387)
    endif()
  endif()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# Sanitizer build (x86_64-linux only): the deliverables and test programs of
# that platform carry AddressSanitizer and UndefinedBehaviorSanitizer, so that
# the whole test suite runs under them. Such deliverables depend on the
# sanitizer runtimes and are for testing only: build them into a dist
# directory of their own (fuzz/run-ci.sh does).
option(GATECOMP_SANITIZE "Build the x86_64-linux deliverables and test programs with ASan and UBSan" OFF)
set(GATECOMP_SANITIZE_FLAGS
  -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer)

# Whether the targets of `platform` carry the sanitizers in this build.
function(gatecomp_sanitized out platform)
  if(GATECOMP_SANITIZE AND platform STREQUAL "x86_64-linux")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Adds the sanitizers to a target of `platform` where this build has them.
function(gatecomp_sanitize target platform)
  gatecomp_sanitized(sanitized ${platform})
  if(sanitized)
    target_compile_options(${target} PRIVATE ${GATECOMP_SANITIZE_FLAGS})
    target_link_options(${target} PRIVATE ${GATECOMP_SANITIZE_FLAGS})
  endif()
endfunction()

function(gatecomp_platform_flags out platform)
  if(platform STREQUAL "i386-linux")
    set(${out} -m32 PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

function(gatecomp_add_deliverable platform line target isa tune)
  set(name gatecomp_${platform}_line${line}_${target})
  # Link order is load-time initialiser order: mono unit, stereo unit, then
  # (line 3) the string class, then the library entry function.
  set(sources
    ${CMAKE_SOURCE_DIR}/dsp/mono_entry.cpp
    ${CMAKE_SOURCE_DIR}/dsp/stereo_entry.cpp)
  # The export list: a linker version script on ELF, a .def file with
  # ordinals on Windows (cmake/exports.cmake).
  gatecomp_export_file(exports ${platform} ${line})
  if(line EQUAL 3)
    list(APPEND sources ${GATECOMP_STRING_SOURCES})
  endif()
  list(APPEND sources ${CMAKE_SOURCE_DIR}/module/library_entry.cpp)

  add_library(${name} SHARED ${sources})
  gatecomp_isa_flags(isa_flags ${platform} ${isa} ${tune})
  gatecomp_platform_flags(platform_flags ${platform})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  target_compile_definitions(${name} PRIVATE
    GATECOMP_BUILDING_LIBRARY
    GATECOMP_RELEASE_LINE=${line}
    GATECOMP_TARGET=${target})
  target_compile_options(${name} PRIVATE ${platform_flags} ${isa_flags} ${GATECOMP_COMMON_FLAGS})
  # The runtime is linked in, so a deliverable needs no C++ runtime library.
  target_link_options(${name} PRIVATE ${platform_flags} -static-libgcc -static-libstdc++ -Wl,--no-undefined)
  if(platform STREQUAL "i686-windows")
    target_link_options(${name} PRIVATE ${exports})
  else()
    target_link_options(${name} PRIVATE -Wl,--version-script=${exports})
  endif()
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    OUTPUT_NAME _ZV_${target}
    LIBRARY_OUTPUT_DIRECTORY ${GATECOMP_DIST_DIR}/${platform}/line${line}
    RUNTIME_OUTPUT_DIRECTORY ${GATECOMP_DIST_DIR}/${platform}/line${line}
    ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/import/line${line}
    LINK_DEPENDS ${exports})
  gatecomp_sanitize(${name} ${platform})
  set_property(GLOBAL APPEND PROPERTY GATECOMP_DELIVERABLES_${platform} ${name})
endfunction()

# The test programs of a platform, as one target for building them all
# (gatecomp_test_programs_<platform>; fuzz/run-ci.sh builds it).
function(gatecomp_add_test_program exe platform)
  if(NOT TARGET gatecomp_test_programs_${platform})
    add_custom_target(gatecomp_test_programs_${platform})
  endif()
  add_dependencies(gatecomp_test_programs_${platform} ${exe})
endfunction()

function(gatecomp_add_platform platform)
  foreach(build IN LISTS GATECOMP_BUILDS)
    gatecomp_build_fields(${build} line target isa fp_mode tune)
    gatecomp_add_deliverable(${platform} ${line} ${target} ${isa} ${tune})
  endforeach()
endfunction()
