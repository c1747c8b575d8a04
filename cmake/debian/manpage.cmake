# Writes the gatecomp(1) manual page from the tool's own help texts, so that
# the page never disagrees with the tool: the overview of `gatecomp --help`
# (its "examples:" and "exit status:" parts as the sections EXAMPLES and
# EXIT STATUS), then the help of every command it lists (the text that
# `gatecomp help COMMAND` prints), and SEE ALSO.
#
# usage: cmake -DGATECOMP=TOOL -DVERSION=X.Y.Z -DOUT=gatecomp.1 -P manpage.cmake

function(run_help out)
  execute_process(COMMAND ${GATECOMP} ${ARGN} --help OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gatecomp ${ARGN} --help failed")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Help text as literal lines: backslashes escaped, and no line may start
# with a roff control character.
function(as_roff out text)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  set(${out} ".nf\n${text}.fi\n" PARENT_SCOPE)
endfunction()

run_help(overview)
string(REGEX MATCH "commands:\n(([ ]+[a-z]+[^\n]*\n)+)" listing "${overview}")
string(REGEX MATCHALL "\n  [a-z]+" commands "\n${CMAKE_MATCH_1}")
if(NOT commands)
  message(FATAL_ERROR "no commands in gatecomp --help")
endif()

# "examples:" and "exit status:": indented lines up to the next blank line.
function(take_part out name text)
  string(REGEX MATCH "\n${name}:\n(([ ][^\n]*\n)+)" part "${text}")
  if(NOT part)
    message(FATAL_ERROR "no '${name}:' in gatecomp --help")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
take_part(examples "examples" "${overview}")
take_part(exit_status "exit status" "${overview}")
string(REGEX REPLACE "\nexamples:\n.*" "\n" description "${overview}")

as_roff(page_overview "${description}")
as_roff(page_examples "${examples}")
as_roff(page_exit_status "${exit_status}")
set(page ".TH GATECOMP 1 \"\" \"gatecomp ${VERSION}\" \"User Commands\"
.SH NAME
gatecomp \\- guitar noise gate and compressor for audio files
.SH SYNOPSIS
.B gatecomp
.I COMMAND
[\\fIoptions\\fR]
.SH DESCRIPTION
${page_overview}.SH COMMANDS
")
foreach(command IN LISTS commands)
  string(STRIP "${command}" command)
  run_help(help ${command})
  as_roff(text "${help}")
  string(APPEND page ".SS \"gatecomp ${command}\"\n${text}")
endforeach()
string(APPEND page ".SH EXIT STATUS\n${page_exit_status}.SH EXAMPLES\n${page_examples}.SH SEE ALSO
.BR sox (1),
.BR ffmpeg (1),
.BR sndfile-info (1),
.BR lv2apply (1),
.BR jalv (1)
.PP
.B gatecomp help
.I COMMAND
prints the text of COMMAND above.
")
file(WRITE ${OUT} "${page}")
