# What CLAP hosts send (gatecomp_fuzz_clap), for x86_64-linux, the platform of
# the CLAP plugins: the framework's CLAP glue and the plugin class compiled
# from the patched framework copy as the plugins are (plugins/plugin_targets.cmake:
# the same sources, definitions and export list), with the x86_64 host kit,
# all with coverage and the sanitizers, into gatecomp-mono.clap and
# gatecomp-stereo.clap in clap/, beside the instrumented x86_64 copies of the
# deliverables (a link clap/deliverables/), where the plugin's processing looks
# for them, as in the shipped CLAP folder. The fuzzer loads the two modules as a
# host loads a .clap.
#
# The copies are those of the SSE2 builds (clang cannot build the x87 ones for
# x86-64); the plugin's processing picks an SSE2 build on every x86-64
# processor.
set(GATECOMP_DPF_DIR /usr/share/dpf CACHE PATH "The plugin framework's sources (Debian dpf-source)")
if(NOT EXISTS ${GATECOMP_DPF_DIR}/distrho/DistrhoPluginMain.cpp)
  message(STATUS "No plugin framework in ${GATECOMP_DPF_DIR}: no CLAP fuzzer")
  return()
endif()
include(${root}/plugins/plugin_targets.cmake)

if(NOT TARGET gatecomp_host_kit)
  gatecomp_add_host_kit(x86_64-linux)
endif()

# The file fuzzer's instrumented x86_64 copies (CMakeLists.txt), linked in
# as the plugins' deliverables/.
set(clap_dir ${CMAKE_BINARY_DIR}/clap)
set(clap_copies ${host_copies})
file(MAKE_DIRECTORY ${clap_dir})
file(CREATE_LINK ${CMAKE_BINARY_DIR}/instrumented/x86_64-linux ${clap_dir}/deliverables SYMBOLIC)
string(REPLACE "." ";" version_parts ${GATECOMP_PLUGIN_VERSION})
list(GET version_parts 0 major)
list(GET version_parts 1 minor)
list(GET version_parts 2 patch)
set(plugins ${root}/plugins/dpf)
# gatecomp_fuzz_plugin_module(NAME VARIANT FORMAT): the plugin VARIANT (mono,
# stereo) in FORMAT (CLAP, VST3), as plugins/plugin_targets.cmake builds it,
# with coverage and the sanitizers (their runtimes come from the fuzzer that
# loads the module).
function(gatecomp_fuzz_plugin_module name variant format)
  string(TOLOWER ${format} symbols)
  add_library(${name} MODULE ${plugins}/gatecomp_plugin.cpp ${plugins}/loaded_processing.cpp
    ${GATECOMP_DPF_PLUGIN_DIR}/DistrhoPluginMain.cpp)
  target_include_directories(${name} PRIVATE ${plugins}/${variant})
  target_include_directories(${name} SYSTEM PRIVATE ${GATECOMP_DPF_PLUGIN_DIR})
  target_compile_definitions(${name} PRIVATE DISTRHO_PLUGIN_TARGET_${format} NDEBUG
    GATECOMP_VERSION_MAJOR=${major} GATECOMP_VERSION_MINOR=${minor} GATECOMP_VERSION_PATCH=${patch})
  target_compile_options(${name} PRIVATE ${common} -fvisibility=hidden -fvisibility-inlines-hidden
    -fsanitize=fuzzer-no-link ${sanitizers})
  set_source_files_properties(${plugins}/gatecomp_plugin.cpp ${plugins}/loaded_processing.cpp
    TARGET_DIRECTORY ${name} PROPERTIES COMPILE_OPTIONS -Werror)
  target_link_options(${name} PRIVATE ${sanitizers}
    -Wl,--version-script=${GATECOMP_DPF_DIR}/utils/symbols/${symbols}.version -lpthread)
  target_link_libraries(${name} PRIVATE gatecomp_host_kit)
endfunction()

set(clap_modules "")
foreach(variant mono stereo)
  set(name fuzz_clap_${variant})
  gatecomp_fuzz_plugin_module(${name} ${variant} CLAP)
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME gatecomp-${variant} SUFFIX ".clap"
    LIBRARY_OUTPUT_DIRECTORY ${clap_dir})
  list(APPEND clap_modules ${name})
endforeach()

add_executable(gatecomp_fuzz_clap ${fuzz}/fuzz_clap.cpp ${fuzz}/clap_actions.cpp ${fuzz}/clap_session.cpp
  ${fuzz}/host_actions.cpp ${fuzz}/host_block.cpp ${fuzz}/host_checks.cpp ${fuzz}/alloc_watch.cpp)
target_include_directories(gatecomp_fuzz_clap PRIVATE ${root}/include ${fuzz})
target_include_directories(gatecomp_fuzz_clap SYSTEM PRIVATE ${GATECOMP_DPF_PLUGIN_DIR}/src)
target_compile_definitions(gatecomp_fuzz_clap PRIVATE GCFUZZ_CLAP_DIR="${clap_dir}")
target_compile_options(gatecomp_fuzz_clap PRIVATE ${fuzzer_flags})
target_link_options(gatecomp_fuzz_clap PRIVATE -fsanitize=fuzzer ${sanitizers})
target_link_libraries(gatecomp_fuzz_clap PRIVATE gatecomp_host_kit)
add_dependencies(gatecomp_fuzz_clap ${clap_modules} ${clap_copies})
