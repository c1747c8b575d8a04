# Run by CPack on the staged files before it packs them: strips the programs
# and every ELF shared object (tool, plugins, Linux deliverables) the way
# Debian's own packaging does. Only symbol tables and notes that nothing loads
# go; the loaded contents and the dynamic symbols stay as they are. Windows
# DLLs are left alone. CPACK_GATECOMP_STRIP is the strip program of the
# package's architecture (strip where it is this machine's).
set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
if(NOT CPACK_GATECOMP_STRIP)
  set(CPACK_GATECOMP_STRIP strip)
endif()

function(gatecomp_strip mode path)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "nothing to strip at ${path}")
  endif()
  execute_process(
    COMMAND ${CPACK_GATECOMP_STRIP} --remove-section=.comment --remove-section=.note ${mode} ${path}
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${path} failed")
  endif()
endfunction()

foreach(program IN LISTS CPACK_GATECOMP_STRIP_PROGRAMS)
  gatecomp_strip(--strip-all ${root}/${program})
endforeach()
file(GLOB_RECURSE shared_objects LIST_DIRECTORIES false ${root}/*.so ${root}/*.clap)
foreach(path IN LISTS shared_objects)
  gatecomp_strip(--strip-unneeded ${path})
endforeach()
