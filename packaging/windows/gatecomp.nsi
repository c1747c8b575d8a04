; The 64-bit Windows installer: the VST3 bundles into the common VST3 folder,
; the CLAP plugins into the common CLAP folder and, when the build has the
; Windows tool, the tool with its DLLs and its help into Program Files, with
; a Start-menu entry for the help. It registers its uninstaller with Windows'
; list of installed programs; the uninstaller removes the files it lists and
; nothing else (the folders only when empty, and the common plugin folders
; only when this installer made them). Both run silently with /S.
;
; makensis -DVERSION=X.Y.Z -DPUBLISHER=NAME -DSTAGE=DIR -DOUTFILE=SETUP.EXE gatecomp.nsi
;   STAGE holds files.nsh (the file lists, made by make_installer.cmake) and
;   the files it names; HAVE_TOOL is defined when it holds the tool.

!ifndef VERSION | PUBLISHER | STAGE | OUTFILE
  !error "define VERSION, PUBLISHER, STAGE and OUTFILE"
!endif

Unicode true
SetCompressor /SOLID lzma
!include "LogicLib.nsh"
!include "x64.nsh"
!include "${STAGE}/files.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\gatecomp"

Name "gatecomp ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\gatecomp"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var madeClapFolder
Var madeVst3Folder

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "gatecomp ${VERSION} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "gatecomp"
  ; Whether the common plugin folders are this installer's own, so that the
  ; uninstaller removes them only then (and only when empty).
  StrCpy $madeClapFolder 0
  StrCpy $madeVst3Folder 0
  ${IfNot} ${FileExists} "$COMMONFILES64\CLAP\*.*"
    StrCpy $madeClapFolder 1
  ${EndIf}
  ${IfNot} ${FileExists} "$COMMONFILES64\VST3\*.*"
    StrCpy $madeVst3Folder 1
  ${EndIf}
  ; An earlier install's record of that stands.
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeClapFolder"
  ${IfNot} ${Errors}
    IntOp $madeClapFolder $madeClapFolder | $0
  ${EndIf}
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeVst3Folder"
  ${IfNot} ${Errors}
    IntOp $madeVst3Folder $madeVst3Folder | $0
  ${EndIf}

  !insertmacro GatecompInstallFiles

!ifdef HAVE_TOOL
  CreateDirectory "$SMPROGRAMS\gatecomp"
  CreateShortcut "$SMPROGRAMS\gatecomp\gatecomp help.lnk" "$INSTDIR\gatecomp-help.txt" "" "" 0 SW_SHOWNORMAL "" \
    "The gatecomp command-line tool: commands and options"
!endif

  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "gatecomp ${VERSION} (CLAP and VST3 plugins)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${ESTIMATED_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeClapFolder" $madeClapFolder
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "MadeVst3Folder" $madeVst3Folder
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  !insertmacro GatecompRemoveFiles

!ifdef HAVE_TOOL
  Delete "$SMPROGRAMS\gatecomp\gatecomp help.lnk"
  RMDir "$SMPROGRAMS\gatecomp"
!endif

  ; The common plugin folders go only if this installer made them and
  ; nothing else is in them now.
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeClapFolder"
  ${If} $0 == 1
    RMDir "$COMMONFILES64\CLAP"
  ${EndIf}
  ClearErrors
  ReadRegDWORD $0 HKLM "${UNINSTALL_KEY}" "MadeVst3Folder"
  ${If} $0 == 1
    RMDir "$COMMONFILES64\VST3"
  ${EndIf}

  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
