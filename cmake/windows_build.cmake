# The i686-windows deliverables and their test program come from a cross build
# of this same project with the mingw-w64 toolchain; their tests run here,
# under Wine.
find_program(GATECOMP_MINGW_CXX i686-w64-mingw32-g++ REQUIRED)
find_program(GATECOMP_WINE wine REQUIRED)

include(ExternalProject)
set(windows_build ${CMAKE_BINARY_DIR}/i686-windows)
ExternalProject_Add(gatecomp_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${windows_build}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/i686-windows.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DGATECOMP_DIST_DIR=${GATECOMP_DIST_DIR}
    -DGATECOMP_BUILD_TESTS=${GATECOMP_BUILD_TESTS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND "")

if(GATECOMP_BUILD_TESTS)
  # Wine keeps its own prefix inside the build tree, made (or brought up to
  # date) by the first test, which every test that runs Wine in it requires:
  # Wine programs started at once in a prefix that does not exist yet race to
  # make it.
  set(wine_env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
  add_test(NAME i686-windows.wineprefix
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} sh -c "\"$0\" wineboot --init && wineserver -w" ${GATECOMP_WINE})
  set_tests_properties(i686-windows.wineprefix PROPERTIES FIXTURES_SETUP wineprefix TIMEOUT 300)
  add_test(NAME i686-windows.processing
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} ${GATECOMP_WINE} ${windows_build}/tests/gatecomp_tests_i686-windows.exe)
  foreach(target IN LISTS GATECOMP_TARGETS_OF_LINE_3)
    foreach(kind string string_host)
      string(REPLACE "_" "-" test ${kind})
      # The test program finds its deliverable through Wine's DLL search path.
      add_test(NAME i686-windows.${test}.line3_${target}
        COMMAND ${CMAKE_COMMAND} -E env ${wine_env} "WINEPATH=${GATECOMP_DIST_DIR}/i686-windows/line3"
                ${GATECOMP_WINE} ${windows_build}/tests/gatecomp_${kind}_tests_i686-windows_${target}.exe)
    endforeach()
  endforeach()
  add_test(NAME i686-windows.exports
    COMMAND ${CMAKE_SOURCE_DIR}/tests/check_exports.sh ${GATECOMP_DIST_DIR}/i686-windows ${CMAKE_SOURCE_DIR}/module)
  add_test(NAME i686-windows.imports
    COMMAND ${CMAKE_SOURCE_DIR}/tests/check_imports.sh ${GATECOMP_DIST_DIR}/i686-windows)
  add_test(NAME i686-windows.instructions
    COMMAND ${CMAKE_SOURCE_DIR}/tests/check_instructions.sh ${GATECOMP_DIST_DIR}/i686-windows ${GATECOMP_BUILD_TABLE})
  add_test(NAME i686-windows.host_kit
    COMMAND ${CMAKE_COMMAND} -E env ${wine_env} ${GATECOMP_WINE} ${windows_build}/host/windows/gatecomp_host_kit_tests_i686-windows.exe)
  if(TARGET gatecomp_kit_setup_digest)
    # The same settings make the same parameter blocks and curves, bit for
    # bit, with the Windows kit as with the x86_64-linux kit.
    add_test(NAME i686-windows.kit_setup
      COMMAND ${CMAKE_COMMAND} -E env ${wine_env} GATECOMP_WINE=${GATECOMP_WINE}
              ${CMAKE_SOURCE_DIR}/host/tests/windows_same_output.sh
              ${windows_build}/host/windows/gatecomp_kit_setup_digest.exe $<TARGET_FILE:gatecomp_kit_setup_digest>)
  endif()
  if("i386-linux" IN_LIST GATECOMP_PLATFORMS)
    # The demo host and the zip of the Windows kit, against the same build on
    # i386-linux.
    set(kit_test_env ${wine_env} GATECOMP_WINE=${GATECOMP_WINE})
    set(kit_test_dir ${CMAKE_BINARY_DIR}/windows-kit-test)
    add_test(NAME i686-windows.demo
      COMMAND ${CMAKE_COMMAND} -E env ${kit_test_env} ${CMAKE_SOURCE_DIR}/host/tests/windows_demo_test.sh
              ${windows_build}/examples/gatecomp_demo.exe $<TARGET_FILE:gatecomp_demo_i386-linux> ${GATECOMP_DIST_DIR}
              ${kit_test_dir}/demo Z:${GATECOMP_DIST_DIR}/i686-windows)
    add_test(NAME i686-windows.kit_zip
      COMMAND ${CMAKE_COMMAND} -E env ${kit_test_env} ${CMAKE_SOURCE_DIR}/host/tests/windows_zip_test.sh
              ${windows_build} ${CMAKE_SOURCE_DIR} $<TARGET_FILE:gatecomp_demo_i386-linux> ${GATECOMP_DIST_DIR}
              ${kit_test_dir}/zip)
  endif()
  # Every test above that runs Wine.
  set(wine_tests i686-windows.processing i686-windows.host_kit i686-windows.kit_setup i686-windows.demo
      i686-windows.kit_zip)
  foreach(target IN LISTS GATECOMP_TARGETS_OF_LINE_3)
    list(APPEND wine_tests i686-windows.string.line3_${target} i686-windows.string-host.line3_${target})
  endforeach()
  foreach(test IN LISTS wine_tests)
    if(TEST ${test})
      set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED wineprefix)
    endif()
  endforeach()
endif()
