; SPDX-License-Identifier: MIT
; An installer of Pano that looks for an installed Pano before it installs:
; it asks GetPanoVersionInfo.dll, through the System plug-in, for the version
; and the folder of the Pano that Win.ini names. Nothing installed: it
; installs into its default folder. An older Pano: it installs over it, in
; that folder. The same or a newer one: it says so and quits.
;
;   makensis -DVERSION=8.2.0.0 -DDLL=GetPanoVersionInfo.dll -DPANO=Pano.exe
;            -DOUT=pano-setup.exe upgrade_check.nsi
;
; DLL is the library of the installer's width: the 32-bit DLL for the x86
; installers NSIS makes by default (with "Target amd64-unicode", the 64-bit
; one). -DREPORT=NAME also writes what the check found into the file NAME
; beside the installer, in UTF-16, for the installer's own tests.
;
; The traps, and how this installer avoids them:
; - The text type. The library takes and returns 8-bit text, in the ANSI code
;   page. In a Unicode installer the System plug-in's "t" is UTF-16: a "t"
;   result reads the bytes as UTF-16 and gives nonsense. "m" is 8-bit text,
;   converted to and from the installer's strings in the ANSI code page.
; - The DLL's name. The System plug-in loads a bare name by the DLL search
;   order; anything outside the system folder is named by its full path, in
;   quotes (it holds blanks). The DLL is put into $PLUGINSDIR, the
;   installer's own temporary folder, which it deletes when it ends.
; - Unloading. The plug-in keeps a DLL loaded, and a loaded DLL is not
;   deleted: it and the temporary folder would stay behind. The last call
;   unloads it ("? u").
Unicode true
!include LogicLib.nsh
!include WordFunc.nsh

Name "Pano ${VERSION}"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES32\Quorvel Systems\Pano"
RequestExecutionLevel admin
ShowInstDetails nevershow

!define NOT_INSTALLED "No Win.ini entry found"

Var installedVersion
Var installedFolder

Function .onInit
  InitPluginsDir
  File "/oname=$PLUGINSDIR\GetPanoVersionInfo.dll" "${DLL}"
  System::Call '"$PLUGINSDIR\GetPanoVersionInfo.dll"::TQGetPanoFileVersion2() m .r0'
  System::Call '"$PLUGINSDIR\GetPanoVersionInfo.dll"::TQGetPanoInstallPath() m .r1 ? u'
  StrCpy $installedVersion $0
  StrCpy $installedFolder $1

  ${If} $installedVersion == "${NOT_INSTALLED}"
    StrCpy $2 "fresh"
  ${Else}
    ; 0: the same version, 1: the installed one is newer, 2: it is older.
    ${VersionCompare} $installedVersion "${VERSION}" $3
    ${If} $3 == 2
      StrCpy $2 "upgrade"
      StrCpy $INSTDIR $installedFolder
    ${Else}
      StrCpy $2 "up to date"
    ${EndIf}
  ${EndIf}

!ifdef REPORT
  FileOpen $4 "$EXEDIR\${REPORT}" w
  FileWriteUTF16LE /BOM $4 "TQGetPanoFileVersion2: $installedVersion$\r$\n"
  FileWriteUTF16LE $4 "TQGetPanoInstallPath: $installedFolder$\r$\n"
  FileWriteUTF16LE $4 "decision: $2$\r$\n"
  FileClose $4
!endif

  ${If} $2 == "upgrade"
    MessageBox MB_YESNO|MB_ICONQUESTION \
      "Pano $installedVersion is installed in $installedFolder.$\r$\nUpgrade it to ${VERSION}?" \
      /SD IDYES IDYES +2
    Abort
  ${ElseIf} $2 == "up to date"
    MessageBox MB_OK|MB_ICONINFORMATION \
      "Pano $installedVersion is installed in $installedFolder: nothing to do." /SD IDOK
    Abort
  ${EndIf}
FunctionEnd

Section "Pano"
  SetOutPath "$INSTDIR"
  File "${PANO}"
  WriteINIStr "$WINDIR\win.ini" "Quorvel Install" "InstallDirectory" "$INSTDIR"
SectionEnd
