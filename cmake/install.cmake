# What `cmake --install` puts where:
#
#   <libdir>/gatecomp/<platform>/line<N>/_ZV_<TARGET>.so   every Linux deliverable
#   <libdir>/gatecomp/i686-windows/line<N>/_ZV_<TARGET>.dll  (when built)
#   <includedir>/gatecomp/*.h                                public headers
#   <libdir>/libgatecomp_host_kit.a                          host kit (x86_64)
#   <bindir>/gatecomp                                        command-line tool
#   <libdir>/pkgconfig/gatecomp.pc                           pkg-config file
#   <libdir>/cmake/gatecomp/                                 CMake package
#
# Both the pkg-config file and the CMake package locate the prefix relative to
# themselves, so `cmake --install BUILD --prefix DIR` works for any DIR.
# Included from host/CMakeLists.txt once the host targets exist.
include_guard(GLOBAL)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(NOT DEFINED GATECOMP_INSTALL_DIST_DIR)
  set(GATECOMP_INSTALL_DIST_DIR "${CMAKE_INSTALL_LIBDIR}/gatecomp")
endif()
set(GATECOMP_INSTALL_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/gatecomp")
set(GATECOMP_INSTALL_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")

# The deliverables, in the layout of the dist directory.
foreach(platform IN LISTS GATECOMP_PLATFORMS)
  get_property(deliverables GLOBAL PROPERTY GATECOMP_DELIVERABLES_${platform})
  foreach(deliverable IN LISTS deliverables)
    string(REGEX MATCH "_line([0-9]+)_" line_match "${deliverable}")
    install(TARGETS ${deliverable}
      LIBRARY DESTINATION ${GATECOMP_INSTALL_DIST_DIR}/${platform}/line${CMAKE_MATCH_1}
      COMPONENT deliverables)
  endforeach()
endforeach()
if(GATECOMP_WINDOWS)
  install(DIRECTORY ${GATECOMP_DIST_DIR}/i686-windows/
    DESTINATION ${GATECOMP_INSTALL_DIST_DIR}/i686-windows
    COMPONENT deliverables OPTIONAL
    FILES_MATCHING PATTERN "*.dll")
endif()

# Headers, and a target that carries just them for C hosts.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/gatecomp
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  COMPONENT dev
  FILES_MATCHING PATTERN "*.h")
if(NOT TARGET gatecomp_headers)
  add_library(gatecomp_headers INTERFACE)
  set_target_properties(gatecomp_headers PROPERTIES EXPORT_NAME headers)
  target_include_directories(gatecomp_headers INTERFACE
    $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
endif()

install(TARGETS gatecomp_headers gatecomp_host_kit EXPORT gatecompTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(TARGETS gatecomp RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tool)

# CMake package: find_package(gatecomp CONFIG) gives gatecomp::headers,
# gatecomp::host_kit and the deliverable directories.
install(EXPORT gatecompTargets
  NAMESPACE gatecomp::
  DESTINATION ${GATECOMP_INSTALL_CMAKE_DIR}
  COMPONENT dev)
configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/gatecompConfig.cmake.in
  ${CMAKE_BINARY_DIR}/install/gatecompConfig.cmake
  INSTALL_DESTINATION ${GATECOMP_INSTALL_CMAKE_DIR}
  PATH_VARS CMAKE_INSTALL_INCLUDEDIR GATECOMP_INSTALL_DIST_DIR)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/install/gatecompConfigVersion.cmake
  VERSION ${PROJECT_VERSION}
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_BINARY_DIR}/install/gatecompConfig.cmake
  ${CMAKE_BINARY_DIR}/install/gatecompConfigVersion.cmake
  DESTINATION ${GATECOMP_INSTALL_CMAKE_DIR}
  COMPONENT dev)

# pkg-config: the prefix is found from the .pc file's own directory.
file(RELATIVE_PATH GATECOMP_PC_PREFIX_FROM_PCFILEDIR "/prefix/${GATECOMP_INSTALL_PKGCONFIG_DIR}" "/prefix")
string(REGEX REPLACE "/$" "" GATECOMP_PC_PREFIX_FROM_PCFILEDIR "${GATECOMP_PC_PREFIX_FROM_PCFILEDIR}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/gatecomp.pc.in ${CMAKE_BINARY_DIR}/install/gatecomp.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/install/gatecomp.pc
  DESTINATION ${GATECOMP_INSTALL_PKGCONFIG_DIR}
  COMPONENT dev)
