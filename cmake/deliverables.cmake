# The deliverable matrix: one row per deliverable (release line, target,
# instruction set), and the compiler flags of each instruction set per
# platform. Every other per-build setting lives in module/build_profile.h, which
# checks at compile time that the instruction set given here is the profile's.

set(GATECOMP_MATRIX
  # line target              instruction set
  "3 GENERIC_MULTI_CORE sse2"
  "3 ATHLON             sse2"
  "3 ATHLON4            sse2"
  "3 PENTIUM4           sse2"
  "3 GENERIC            sse2"
  "2 PENTIUM4           sse2"
  "2 ATHLON4            x87sse"
  "2 GENERIC            x87"
  "2 ATHLON             x87"
  "2 GENERIC_MULTI_CORE sse2"
  "1 PENTIUM4           sse2"
  "1 GENERIC            x87"
  "1 K6                 x87"
  "1 ATHLON4            x87sse"
  "1 PENTIUM3           x87sse"
)

# Profile enumerator for each module-name target.
set(GATECOMP_PROFILE_TARGET_GENERIC Generic)
set(GATECOMP_PROFILE_TARGET_GENERIC_MULTI_CORE GenericMultiCore)
set(GATECOMP_PROFILE_TARGET_ATHLON Athlon)
set(GATECOMP_PROFILE_TARGET_ATHLON4 Athlon4)
set(GATECOMP_PROFILE_TARGET_PENTIUM3 Pentium3)
set(GATECOMP_PROFILE_TARGET_PENTIUM4 Pentium4)
set(GATECOMP_PROFILE_TARGET_K6 K6)

# Tuning per target (scheduling only; the instruction set comes from -march).
set(GATECOMP_TUNE_GENERIC generic)
set(GATECOMP_TUNE_GENERIC_MULTI_CORE generic)
set(GATECOMP_TUNE_ATHLON athlon)
set(GATECOMP_TUNE_ATHLON4 athlon-4)
set(GATECOMP_TUNE_PENTIUM3 pentium3)
set(GATECOMP_TUNE_PENTIUM4 pentium4)
set(GATECOMP_TUNE_K6 k6)

# The fixed-capacity string class, carried by release line 3 only.
set(GATECOMP_STRING_SOURCES
  ${CMAKE_SOURCE_DIR}/util/fixed_string.cpp
  ${CMAKE_SOURCE_DIR}/util/fixed_string_format.cpp
  ${CMAKE_SOURCE_DIR}/util/fixed_string_search.cpp)

set(GATECOMP_COMMON_FLAGS
  -O2 -ffp-contract=off -fno-fast-math -fvisibility=hidden -fvisibility-inlines-hidden
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -Wall -Wextra -Werror)

# Compile flags of an instruction set on a platform.
function(gatecomp_isa_flags out platform isa target)
  set(tune -mtune=${GATECOMP_TUNE_${target}})
  # Every SSE2 build is tuned for current processors: tuned for the old
  # Athlons, the compiler chains frames through false register dependencies
  # (measured up to 2.2x slower). Tuning never changes a result.
  if(isa STREQUAL "sse2")
    set(tune -mtune=generic)
  endif()
  if(platform STREQUAL "i386-linux" OR platform STREQUAL "i686-windows")
    if(isa STREQUAL "x87")
      # i486 has neither conditional moves nor SSE.
      set(flags -march=i486 ${tune} -mfpmath=387 -mno-sse -mno-mmx)
    elseif(isa STREQUAL "x87sse")
      set(flags -march=pentium3 ${tune} -mfpmath=387 -mno-sse2)
    else()
      set(flags -march=pentium4 ${tune} -msse2 -mfpmath=sse)
    endif()
  else()
    # x86-64 always has SSE2 for moves and the calling convention; the x87
    # builds still do all arithmetic on the x87 unit.
    if(isa STREQUAL "sse2")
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

function(gatecomp_add_deliverable platform line target isa)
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
  gatecomp_isa_flags(isa_flags ${platform} ${isa} ${target})
  gatecomp_platform_flags(platform_flags ${platform})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/include)
  target_compile_definitions(${name} PRIVATE
    GATECOMP_BUILDING_LIBRARY
    GATECOMP_RELEASE_LINE=${line}
    GATECOMP_TARGET=${GATECOMP_PROFILE_TARGET_${target}})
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

function(gatecomp_add_platform platform)
  foreach(row IN LISTS GATECOMP_MATRIX)
    string(REGEX REPLACE " +" ";" fields "${row}")
    list(GET fields 0 line)
    list(GET fields 1 target)
    list(GET fields 2 isa)
    gatecomp_add_deliverable(${platform} ${line} ${target} ${isa})
  endforeach()
endfunction()
