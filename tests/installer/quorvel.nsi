; SPDX-License-Identifier: MIT
; The installer of the installer test, as a vendor would write it: the
; three programs into a folder under Program Files, the install section of
; Win.ini written with WriteINIStr, and an uninstaller that deletes each
; key again (which leaves the section's header behind).
;   makensis -INPUTCHARSET UTF8 -DPAYLOAD=DIR -DOUT=FILE quorvel.nsi
; DIR is what installer_payload wrote: programs/ and texts.nsh.
Unicode true
!include "${PAYLOAD}/texts.nsh"

Name "Quorvel"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES32\${FOLDER}"
RequestExecutionLevel admin
ShowInstDetails nevershow

Section "Programs"
  SetOutPath "$INSTDIR"
  File "${PAYLOAD}/programs/Pano.exe"
  File "${PAYLOAD}/programs/quorvel.exe"
  File "${PAYLOAD}/programs/fg.exe"
  WriteINIStr "$WINDIR\win.ini" "Quorvel Install" "InstallDirectory" "$INSTDIR"
  WriteINIStr "$WINDIR\win.ini" "Quorvel Install" "PNInfoString" "${INFO_TEXT}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
SectionEnd

Section "Uninstall"
  DeleteINIStr "$WINDIR\win.ini" "Quorvel Install" "InstallDirectory"
  DeleteINIStr "$WINDIR\win.ini" "Quorvel Install" "PNInfoString"
  Delete "$INSTDIR\Pano.exe"
  Delete "$INSTDIR\quorvel.exe"
  Delete "$INSTDIR\fg.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
SectionEnd
