# The framework's plugin sources as the plugins compile them: a copy of its
# distrho/ folder in the build tree (beside a link to its dgl/) with our
# patches (dpf/patches/*.patch, each saying what it mends) applied. Made
# again when a patch is added, removed or changed, or a patched file of the
# framework changes.
file(GLOB GATECOMP_DPF_PATCHES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/dpf/patches/*.patch)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GATECOMP_DPF_PATCHES})
set(GATECOMP_DPF_PLUGIN_DIR ${CMAKE_BINARY_DIR}/dpf-patched/distrho)
set(dpf_stamp_text ${GATECOMP_DPF_DIR})
foreach(file IN LISTS GATECOMP_DPF_PATCHES ITEMS ${GATECOMP_DPF_DIR}/distrho/src/DistrhoPluginVST3.cpp
                                                 ${GATECOMP_DPF_DIR}/distrho/src/DistrhoPluginCLAP.cpp)
  file(SHA256 ${file} hash)
  string(APPEND dpf_stamp_text " ${hash}")
endforeach()
set(dpf_stamp ${CMAKE_BINARY_DIR}/dpf-patched/stamp)
if(EXISTS ${dpf_stamp})
  file(READ ${dpf_stamp} dpf_stamp_was)
endif()
if(NOT dpf_stamp_was STREQUAL dpf_stamp_text)
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/dpf-patched)
  file(COPY ${GATECOMP_DPF_DIR}/distrho DESTINATION ${CMAKE_BINARY_DIR}/dpf-patched)
  # The editor's side, which the glue includes where the plugin has one.
  file(CREATE_LINK ${GATECOMP_DPF_DIR}/dgl ${CMAKE_BINARY_DIR}/dpf-patched/dgl SYMBOLIC)
  find_program(GATECOMP_PATCH patch REQUIRED)
  foreach(patch IN LISTS GATECOMP_DPF_PATCHES)
    execute_process(COMMAND ${GATECOMP_PATCH} -p1 --forward --batch -i ${patch}
                    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/dpf-patched RESULT_VARIABLE failed OUTPUT_QUIET)
    if(failed)
      message(FATAL_ERROR "${patch} does not apply to the framework in ${GATECOMP_DPF_DIR}")
    endif()
  endforeach()
  file(WRITE ${dpf_stamp} "${dpf_stamp_text}")
endif()

# One plugin binary of the framework: VARIANT (mono, stereo: the folder of
# its DistrhoPluginInfo.h) in FORMAT (CLAP, VST3), linked with the
# processing glue LIBS. The framework's sources are compiled as its
# Makefiles compile them; our own source with -Werror.
function(gatecomp_plugin_target name variant format)
  string(TOLOWER ${format} lower)
  add_library(${name} MODULE
    ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dpf/gatecomp_plugin.cpp
    ${GATECOMP_DPF_PLUGIN_DIR}/DistrhoPluginMain.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dpf/${variant})
  target_include_directories(${name} SYSTEM PRIVATE ${GATECOMP_DPF_PLUGIN_DIR})
  # The plugin's version is the project's (GATECOMP_PLUGIN_VERSION, "1.2.0").
  string(REPLACE "." ";" version_parts ${GATECOMP_PLUGIN_VERSION})
  list(GET version_parts 0 major)
  list(GET version_parts 1 minor)
  list(GET version_parts 2 patch)
  target_compile_definitions(${name} PRIVATE DISTRHO_PLUGIN_TARGET_${format} NDEBUG
    GATECOMP_VERSION_MAJOR=${major} GATECOMP_VERSION_MINOR=${minor} GATECOMP_VERSION_PATCH=${patch})
  target_compile_options(${name} PRIVATE -O2 -fvisibility=hidden -fvisibility-inlines-hidden -Wall -Wextra)
  set_source_files_properties(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/dpf/gatecomp_plugin.cpp
    TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS -Werror)
  target_link_libraries(${name} PRIVATE ${ARGN})
  if(WIN32)
    target_sources(${name} PRIVATE ${GATECOMP_DPF_DIR}/utils/symbols/${lower}.def)
    target_compile_definitions(${name} PRIVATE NOMINMAX)
    target_compile_options(${name} PRIVATE -mstackrealign)
    target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  else()
    target_link_options(${name} PRIVATE -Wl,--version-script=${GATECOMP_DPF_DIR}/utils/symbols/${lower}.version
                                        -Wl,--no-undefined -lpthread)
  endif()
  set_target_properties(${name} PROPERTIES PREFIX "" POSITION_INDEPENDENT_CODE ON)
endfunction()
