; SPDX-License-Identifier: MIT
; The installer of an add-on for Pano, whose Pascal code asks
; GetPanoVersionInfo.dll for the installed Pano: Setup refuses to install
; when there is none, and the log (Setup's /LOG) records what it found. The
; uninstaller asks again, through the copy of the DLL installed with the
; add-on, and logs it.
;
;   ISCC.exe /DDll=GetPanoVersionInfo.dll pano_tools.iss
;
; Dll is the 32-bit DLL: Setup and the uninstaller are 32-bit programs.
;
; The traps, and how this script avoids them:
; - Setup's externals name the DLL with "files:", which extracts it from
;   [Files] (flag dontcopy) into Setup's temporary folder at the first call.
;   {app} cannot be used there: Setup stops at its start ("attempt to expand
;   the app constant before it was initialized"). A literal path with a
;   blank in it is refused when the script is compiled ("Invalid External").
; - The uninstaller cannot use "files:": its externals name the installed
;   copy, {app}\GetPanoVersionInfo.dll, with "uninstallonly", so that Setup
;   does not load it.
; - The uninstaller keeps a DLL it has loaded, and a loaded DLL is not
;   deleted: the uninstall would leave it and {app} behind. It calls
;   UnloadDLL once it has its answer.
; - The texts are 8-bit, in the ANSI code page: PAnsiChar, turned into a
;   String in that code page. PasteFunc writes into an AnsiString made long
;   enough first, whose own bytes Pascal Script passes to the DLL.

[Setup]
AppName=Pano Tools
AppVersion=1.0
AppPublisher=Quorvel Systems GmbH
DefaultDirName={autopf}\Quorvel Systems\Pano Tools
PrivilegesRequired=admin
DisableDirPage=yes
DisableProgramGroupPage=yes
OutputBaseFilename=pano-tools-setup

[Files]
; For Setup's code only: never installed.
Source: "{#Dll}"; Flags: dontcopy
; For the uninstaller's code.
Source: "{#Dll}"; DestDir: "{app}"

[Code]
const
  NotInstalled = 'No Win.ini entry found';

function SetupPanoVersion: PAnsiChar;
  external 'TQGetPanoFileVersion2@files:GetPanoVersionInfo.dll stdcall setuponly';
function SetupPanoFolder: PAnsiChar;
  external 'TQGetPanoInstallPath@files:GetPanoVersionInfo.dll stdcall setuponly';
function SetupPasteFunc(Name: AnsiString; Output: AnsiString): Integer;
  external 'PasteFunc@files:GetPanoVersionInfo.dll stdcall setuponly';

function UninstallPanoVersion: PAnsiChar;
  external 'TQGetPanoFileVersion2@{app}\GetPanoVersionInfo.dll stdcall uninstallonly';

// The call text PasteFunc writes for Name; empty when it matches nothing.
function PasteText(Name: String): String;
var
  Output: AnsiString;
begin
  Output := StringOfChar(#0, Length(Name) + 4);
  SetupPasteFunc(Name, Output);
  Result := Copy(Output, 1, Pos(#0, Output) - 1);
end;

function InitializeSetup: Boolean;
var
  Version: String;
begin
  // Each text is copied at once: the DLL reuses its buffer at the next
  // call of the same query.
  Version := String(SetupPanoVersion);
  Log('TQGetPanoFileVersion2: ' + Version);
  Log('TQGetPanoInstallPath: ' + String(SetupPanoFolder));
  Log('paste text: ' + PasteText('tqgetpanofileversion2'));
  Result := Version <> NotInstalled;
  if not Result then
    SuppressibleMsgBox('Pano Tools need Pano, which is not installed.', mbError, MB_OK, IDOK);
end;

function InitializeUninstall: Boolean;
begin
  Log('TQGetPanoFileVersion2: ' + String(UninstallPanoVersion));
  UnloadDLL(ExpandConstant('{app}\GetPanoVersionInfo.dll'));
  Result := True;
end;
