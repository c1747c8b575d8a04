# The host kit library for a platform: settings, parameters and curve, meters,
# builds, loading. Only the loader layer differs between the platforms.
#
#   gatecomp_add_host_kit(PLATFORM)       adds the kit of PLATFORM
#   gatecomp_host_kit_target(OUT PLATFORM) its target name
#
# The kit of the toolchain's own platform (x86_64-linux, i686-windows in the
# Windows cross build, x86_64-windows in the 64-bit Windows plugins' build) is
# gatecomp_host_kit (alias gatecomp::host_kit), the one that is installed;
# the i386-linux kit is gatecomp_host_kit_i386-linux.
include_guard(GLOBAL)
include(GNUInstallDirs)
if(NOT DEFINED GATECOMP_HOST_FLAGS)
  set(GATECOMP_HOST_FLAGS -O2 -Wall -Wextra -Werror)
endif()
set(GATECOMP_HOST_KIT_DIR ${CMAKE_CURRENT_LIST_DIR})

function(gatecomp_host_kit_target out platform)
  if(platform STREQUAL "i386-linux")
    set(${out} gatecomp_host_kit_${platform} PARENT_SCOPE)
  else()
    set(${out} gatecomp_host_kit PARENT_SCOPE)
  endif()
endfunction()

function(gatecomp_add_host_kit platform)
  set(kit ${GATECOMP_HOST_KIT_DIR})
  cmake_path(GET kit PARENT_PATH host)
  cmake_path(GET host PARENT_PATH root)
  gatecomp_host_kit_target(name ${platform})
  set(cpu_features ${kit}/cpu_features.cpp)
  if(platform MATCHES "^(aarch64|armhf)-linux$")
    set(cpu_features ${kit}/cpu_features_arm.cpp)
  endif()
  if(platform MATCHES "-windows$")
    set(loader ${kit}/shared_library_windows.cpp)
  else()
    set(loader ${kit}/shared_library_posix.cpp)
  endif()
  add_library(${name} STATIC
    ${kit}/controls.cpp
    ${kit}/control_text.cpp
    ${kit}/settings.cpp
    ${kit}/conversions.cpp
    ${kit}/params.cpp
    ${kit}/meters.cpp
    ${kit}/builds.cpp
    ${cpu_features}
    ${kit}/shared_library.cpp
    ${kit}/deliverable.cpp
    ${kit}/c_entry.cpp
    ${kit}/presets.cpp
    ${kit}/plugin_processor.cpp
    ${kit}/gate_times.cpp
    ${kit}/rich_settings.cpp
    ${kit}/rich_processor.cpp
    ${kit}/rich_entries.cpp
    ${loader})
  # The richer chain runs a deliverable's arithmetic: its unit is compiled as
  # the SSE2 deliverables are (cmake/deliverables.cmake), from the chain in
  # dsp/, also in the kits for every x86 processor (where it runs only on
  # SSE2 processors). No automatic vectorization: GCC 12's SLP vectorizer
  # drops the rounding to float of a 16-bit input sample when it packs two of
  # them (a double product rounded to float and widened back comes out
  # unrounded), which the reference corpus shows as envelopes one float step
  # off; the packed key filter of a pair is written out explicitly instead.
  # On ARM (clang) the same without the x86 flags: the ARM forms of the SSE2
  # builds (dsp/isa_ops_arm.h).
  if(platform MATCHES "^(aarch64|armhf)-linux$")
    set_source_files_properties(${kit}/rich_entries.cpp PROPERTIES
      COMPILE_OPTIONS "-ffp-contract=off;-fno-fast-math;-fno-vectorize;-fno-slp-vectorize")
  else()
    set_source_files_properties(${kit}/rich_entries.cpp PROPERTIES
      COMPILE_OPTIONS "-msse2;-mfpmath=sse;-ffp-contract=off;-fno-fast-math;-fno-tree-vectorize")
  endif()
  set(flags "")
  if(platform STREQUAL "i386-linux")
    # As the Windows kit (mingw-w64's default target): one library for every
    # x86 processor, the checking programs under one without SSE included.
    set(flags -m32 -march=pentiumpro -mfpmath=387)
    target_link_options(${name} INTERFACE -m32)
  endif()
  if(name STREQUAL "gatecomp_host_kit")
    add_library(gatecomp::host_kit ALIAS ${name})
    set_target_properties(${name} PROPERTIES EXPORT_NAME host_kit)
  endif()
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name} PUBLIC
    $<BUILD_INTERFACE:${root}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  # The list of builds comes from the profile table (module/build_profile.h);
  # the richer chain from dsp/.
  target_include_directories(${name} PRIVATE ${root})
  target_compile_features(${name} PUBLIC cxx_std_20)
  target_compile_options(${name} PRIVATE ${flags} ${GATECOMP_HOST_FLAGS})
  target_link_libraries(${name} PUBLIC ${CMAKE_DL_LIBS})
endfunction()
