# install.sh and README.txt of a Linux tarball, from install.sh.in and
# README.txt.in (beside this file), for the x86_64 tarball (cmake/tarball.cmake),
# whose tool loads the deliverables, and the ARM tarballs (arm/tarball.cmake),
# whose tool and plugins have the processing compiled in:
#
#   gatecomp_tarball_texts(OUT_DIR <dir> VERSION <version> MACHINE <name> VST3_ARCH <folder>
#                          DIST_DIR <dir> | MACHINES <phrase>)
#
# MACHINE names the machine in the tarball's name and title (x86_64,
# aarch64, armhf); VST3_ARCH is the VST3 bundles' binary folder
# (x86_64-linux, ...). DIST_DIR, where the tool finds its deliverables
# relative to the prefix (lib/gatecomp), gives the texts of a tool that
# loads them; without it, MACHINES ("64-bit ARM (aarch64, also arm64)") says
# in the README what the binaries run on.
#
# The texts that differ are whole paragraphs, lines or words, below, put in
# for @tarball_...@ where the templates have them; a line that holds only
# such a name, whose text is empty here, goes. The result is configured with
# @PROJECT_VERSION@ and @tarball_dist_dir@.
include_guard(GLOBAL)
set(GATECOMP_TARBALL_TEXTS_DIR ${CMAKE_CURRENT_LIST_DIR})

# The texts of a tool that loads the deliverables from <prefix>/DIST_DIR.
macro(gatecomp_tarball_texts_loaded)
  set(tarball_about [=[
A noise gate and compressor for electric guitar and bass: the plugins, mono
and linked stereo, with their editor and presets, as LV2, CLAP and VST3, and
the command-line tool `gatecomp`, which processes WAV, FLAC and AIFF files
and draws plots, with its manual page. For 64-bit x86 Linux systems without
dpkg (on Debian and Ubuntu, the .deb package is the better choice).]=])
  set(tarball_user_data [=[
  the tool's deliverables and digests  into ~/.local/@tarball_dist_dir@/ and ~/.local/share/gatecomp/]=])
  set(tarball_system_places [=[
  the same under /usr/local: /usr/local/lib/lv2, /usr/local/lib/clap,
  /usr/local/lib/vst3, /usr/local/bin, /usr/local/share/man/man1,
  /usr/local/@tarball_dist_dir@ and /usr/local/share/gatecomp.]=])
  set(tarball_contents [=[
  lib/clap/gatecomp/         gatecomp-mono.clap, gatecomp-stereo.clap and the deliverables they load
  lib/vst3/                  gatecomp-mono.vst3, gatecomp-stereo.vst3 (each with its deliverables)
  @tarball_dist_dir@/x86_64-linux/   the deliverables the tool loads]=])
  set(tarball_install_places [=[
# For you alone: the LV2 bundle into ~/.lv2, the CLAP plugins into ~/.clap,
# the VST3 bundles into ~/.vst3, the tool into ~/.local/bin with its manual
# page in ~/.local/share/man/man1. With --system: /usr/local/lib/lv2,
# /usr/local/lib/clap, /usr/local/lib/vst3, /usr/local/bin and
# /usr/local/share/man/man1. The tool's deliverables go where it looks for
# them, <prefix>/@tarball_dist_dir@/x86_64-linux, and its reference digests
# and this script's manifest into <prefix>/share/gatecomp (the prefix being
# ~/.local, or /usr/local). Nothing else is written and nothing is fetched.]=])
  set(tarball_dist_dir_setting [=[
dist_dir='@tarball_dist_dir@']=])
  set(tarball_deliverables_item [=[
    "$1" "$dist_dir/x86_64-linux" "$prefix/$dist_dir/x86_64-linux"]=])
endmacro()

# The texts of a tool and plugins with the processing compiled in, for
# MACHINES: no deliverables to install.
macro(gatecomp_tarball_texts_built_in machines)
  set(tarball_about [=[
A noise gate and compressor for electric guitar and bass: the plugins, mono
and linked stereo, with their editor and presets, as LV2, CLAP and VST3, and
the command-line tool `gatecomp`, which processes WAV, FLAC and AIFF files
and draws plots, with its manual page. For Linux systems on
@tarball_machines@ without dpkg (on Debian, Ubuntu
and Raspberry Pi OS, the .deb package is the better choice). The processing
is compiled into the tool and into each plugin, and gives the results of
the x86_64 builds bit for bit.]=])
  string(REPLACE "@tarball_machines@" "${machines}" tarball_about "${tarball_about}")
  set(tarball_user_data [=[
  the tool's reference digests       into ~/.local/share/gatecomp/]=])
  set(tarball_system_places [=[
  the same under /usr/local: /usr/local/lib/lv2, /usr/local/lib/clap,
  /usr/local/lib/vst3, /usr/local/bin, /usr/local/share/man/man1 and
  /usr/local/share/gatecomp.]=])
  set(tarball_contents [=[
  lib/clap/gatecomp/         gatecomp-mono.clap, gatecomp-stereo.clap
  lib/vst3/                  gatecomp-mono.vst3, gatecomp-stereo.vst3]=])
  set(tarball_install_places [=[
# For you alone: the LV2 bundle into ~/.lv2, the CLAP plugins into ~/.clap,
# the VST3 bundles into ~/.vst3, the tool into ~/.local/bin with its manual
# page in ~/.local/share/man/man1. With --system: /usr/local/lib/lv2,
# /usr/local/lib/clap, /usr/local/lib/vst3, /usr/local/bin and
# /usr/local/share/man/man1. The tool's reference digests and this script's
# manifest go into <prefix>/share/gatecomp (the prefix being ~/.local, or
# /usr/local). Nothing else is written and nothing is fetched.]=])
  set(tarball_dist_dir_setting "")
  set(tarball_deliverables_item "")
endmacro()

function(gatecomp_tarball_texts)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "OUT_DIR;VERSION;MACHINE;VST3_ARCH;DIST_DIR;MACHINES" "")
  foreach(required OUT_DIR VERSION MACHINE VST3_ARCH)
    if(NOT arg_${required})
      message(FATAL_ERROR "gatecomp_tarball_texts: no ${required}")
    endif()
  endforeach()
  if(arg_DIST_DIR)
    gatecomp_tarball_texts_loaded()
  elseif(arg_MACHINES)
    gatecomp_tarball_texts_built_in("${arg_MACHINES}")
  else()
    message(FATAL_ERROR "gatecomp_tarball_texts: DIST_DIR or MACHINES")
  endif()
  set(PROJECT_VERSION ${arg_VERSION})
  set(tarball_dist_dir ${arg_DIST_DIR})
  set(tarball_machine ${arg_MACHINE})
  set(tarball_vst3_arch ${arg_VST3_ARCH})
  # The README's title, underlined to its length.
  string(LENGTH "gatecomp ${PROJECT_VERSION} for Linux ${tarball_machine}" title_length)
  string(REPEAT "=" ${title_length} tarball_title_rule)

  foreach(file install.sh README.txt)
    set(template ${GATECOMP_TARBALL_TEXTS_DIR}/${file}.in)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
    file(READ ${template} text)
    foreach(name tarball_about tarball_user_data tarball_system_places tarball_contents tarball_install_places
                 tarball_dist_dir_setting tarball_deliverables_item tarball_title_rule tarball_machine
                 tarball_vst3_arch)
      if("${${name}}" STREQUAL "")
        string(REPLACE "\n@${name}@\n" "\n" text "${text}")
      endif()
      string(REPLACE "@${name}@" "${${name}}" text "${text}")
    endforeach()
    string(REPLACE "@tarball_dist_dir@" "" unfilled "${text}")
    if(unfilled MATCHES "@tarball_[A-Za-z_]*@")
      message(FATAL_ERROR "${template}: no text for ${CMAKE_MATCH_0}")
    endif()
    file(CONFIGURE OUTPUT ${arg_OUT_DIR}/${file} CONTENT "${text}" @ONLY)
  endforeach()
endfunction()
