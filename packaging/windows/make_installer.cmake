# Makes the 64-bit Windows installer: stages what it installs, laid out as
# installed (CLAP/ and VST3/ as in the zip of the plugins, gatecomp/ for
# Program Files), writes the lists of files to install and to remove
# (files.nsh, so the uninstaller removes exactly what the installer put
# there), and runs makensis on gatecomp.nsi.
#
# usage: cmake -DMAKENSIS=makensis -DNSI=gatecomp.nsi -DSTAGE=DIR -DPLUGINS=BUNDLES -DGATECOMP=TOOL
#              -DVERSION=X.Y.Z -DPUBLISHER=NAME -DOUT=SETUP.EXE [-DTOOL_DIR=DIR] -P make_installer.cmake
#   BUNDLES: the Windows build's bundles/ (clap/*.clap, vst3/*.vst3/);
#   TOOL:    a gatecomp of this build, whose help texts make the help file;
#   TOOL_DIR: gatecomp.exe built for 64-bit Windows with its DLLs (optional).
foreach(var MAKENSIS NSI STAGE PLUGINS GATECOMP VERSION PUBLISHER OUT)
  if("${${var}}" STREQUAL "")
    message(FATAL_ERROR "make_installer.cmake: -D${var}= is missing")
  endif()
endforeach()
if(MAKENSIS MATCHES "NOTFOUND$")
  message(FATAL_ERROR "No makensis: install NSIS (Debian package nsis, in tools/install-deps.sh)")
endif()

file(REMOVE_RECURSE ${STAGE})
file(MAKE_DIRECTORY ${STAGE}/CLAP ${STAGE}/VST3)
foreach(variant mono stereo)
  set(clap ${PLUGINS}/clap/gatecomp-${variant}.clap)
  set(vst3 ${PLUGINS}/vst3/gatecomp-${variant}.vst3)
  if(NOT EXISTS ${clap} OR NOT EXISTS ${vst3}/Contents/x86_64-win/gatecomp-${variant}.vst3)
    message(FATAL_ERROR "No ${clap} or ${vst3}: build the Windows plugins first")
  endif()
  file(COPY ${clap} DESTINATION ${STAGE}/CLAP)
  file(COPY ${vst3} DESTINATION ${STAGE}/VST3)
endforeach()

set(defines)
if(TOOL_DIR)
  if(NOT EXISTS ${TOOL_DIR}/gatecomp.exe)
    message(FATAL_ERROR "No gatecomp.exe in ${TOOL_DIR}")
  endif()
  file(COPY ${TOOL_DIR}/ DESTINATION ${STAGE}/gatecomp)
  # The help, as the tool prints it: the overview, then each command's
  # options, with Windows line ends for Notepad.
  execute_process(COMMAND ${GATECOMP} --help OUTPUT_VARIABLE overview RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${GATECOMP} --help failed")
  endif()
  string(REGEX MATCH "commands:\n(([ ]+[a-z]+[^\n]*\n)+)" listing "${overview}")
  string(REGEX MATCHALL "\n  [a-z]+" commands "\n${CMAKE_MATCH_1}")
  if(NOT commands)
    message(FATAL_ERROR "no commands in gatecomp --help")
  endif()
  string(CONCAT help "gatecomp ${VERSION}: the command-line tool (gatecomp.exe in this folder)\n\n"
           "Run it from a Command Prompt, for example\n"
           "  \"%ProgramFiles%\\gatecomp\\gatecomp.exe\" process take.wav take-out.wav\n\n"
           "${overview}")
  foreach(command IN LISTS commands)
    string(STRIP "${command}" command)
    execute_process(COMMAND ${GATECOMP} ${command} --help OUTPUT_VARIABLE text RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${GATECOMP} ${command} --help failed")
    endif()
    string(APPEND help "\n\ngatecomp ${command}\n==========\n\n${text}")
  endforeach()
  string(REPLACE "\n" "\r\n" help "${help}")
  file(WRITE ${STAGE}/gatecomp/gatecomp-help.txt "${help}")
  list(APPEND defines -DHAVE_TOOL)
endif()

# files.nsh: for each staged tree, where it goes, the files to put there
# and, for the uninstaller, the same files and the folders under the tree
# (deepest first; removed only when empty).
set(install "!macro GatecompInstallFiles\n")
set(remove "!macro GatecompRemoveFiles\n")
set(bytes 0)
foreach(tree CLAP VST3 gatecomp)
  if(tree STREQUAL "gatecomp")
    set(target "$INSTDIR")
  else()
    set(target "$COMMONFILES64\\${tree}")
  endif()
  if(NOT EXISTS ${STAGE}/${tree})
    continue()
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${STAGE}/${tree} ${STAGE}/${tree}/*)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${STAGE}/${tree} ${STAGE}/${tree}/*)
  list(SORT files)
  set(folders)
  foreach(entry IN LISTS entries)
    if(IS_DIRECTORY ${STAGE}/${tree}/${entry})
      list(APPEND folders ${entry})
    endif()
  endforeach()
  set(current_folder "-")
  foreach(file IN LISTS files)
    get_filename_component(folder "${file}" DIRECTORY)
    string(REPLACE "/" "\\" windows_file "${file}")
    if(NOT folder STREQUAL current_folder)
      string(REPLACE "/" "\\" windows_folder "${folder}")
      if(folder STREQUAL "")
        string(APPEND install "  SetOutPath \"${target}\"\n")
      else()
        string(APPEND install "  SetOutPath \"${target}\\${windows_folder}\"\n")
      endif()
      set(current_folder "${folder}")
    endif()
    string(APPEND install "  File \"${STAGE}/${tree}/${file}\"\n")
    string(APPEND remove "  Delete \"${target}\\${windows_file}\"\n")
    file(SIZE ${STAGE}/${tree}/${file} size)
    math(EXPR bytes "${bytes} + ${size}")
  endforeach()
  # Deepest first: a folder sorts after the folders it holds when reversed.
  list(SORT folders)
  list(REVERSE folders)
  foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND remove "  RMDir \"${target}\\${windows_folder}\"\n")
  endforeach()
endforeach()
math(EXPR kilobytes "(${bytes} + 1023) / 1024")
file(WRITE ${STAGE}/files.nsh
  "; Made by make_installer.cmake from the staged files.\n"
  "${install}!macroend\n${remove}!macroend\n!define ESTIMATED_KB ${kilobytes}\n")

get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
file(REMOVE ${OUT})
execute_process(
  COMMAND ${MAKENSIS} -V2 -DVERSION=${VERSION} -DPUBLISHER=${PUBLISHER} -DSTAGE=${STAGE} -DOUTFILE=${OUT}
          ${defines} ${NSI}
  RESULT_VARIABLE failed)
if(failed OR NOT EXISTS ${OUT})
  message(FATAL_ERROR "makensis failed on ${NSI}")
endif()
message(STATUS "Wrote ${OUT}")
