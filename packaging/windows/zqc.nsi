; Installer of the 32-bit Windows programs, made by scripts/windows-build.sh:
;   makensis -DVERSION=1.22 -DSOURCE_DIR=dir-with-the-exes -DICON=zqc.ico
;            -DOUTFILE=zqc-1.22-setup.exe zqc.nsi
; Installs for all users under Program Files, with a Start-menu shortcut, an
; uninstaller and its entry in "Add or remove programs"; in French or English,
; after the system's language. /S installs silently.
;
; Each user's settings are zqc's own: the program keeps zqc.prefs in
; %APPDATA%\Zorqa Contribution when it cannot write the folder it starts in
; (this one), and the password in the Credential Manager. The uninstaller keeps
; them unless asked to remove those of the user who runs it: a box on its
; page, or /REMOVESETTINGS (with /S: "uninstall.exe /S /REMOVESETTINGS").

Unicode true
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define NAME "Zorqa Contribution"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\zqc"
!define SETTINGS_FILE "zqc.prefs"
; The stored password's name in the Credential Manager: the program's prefix
; and the settings file's full path (platform/win32/secret_store.cpp).
!define CREDENTIAL_PREFIX "zqc:"
!define CRED_TYPE_GENERIC 1

Name "${NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\${NAME}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES

!define MUI_COMPONENTSPAGE_TEXT_TOP "$(KeptSettingsText)"
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

; The first is the one for a system in neither language.
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "French"

LangString KeptSettingsText ${LANG_ENGLISH} "Uninstalling keeps your settings and your stored password. Check the box below to remove them too."
LangString KeptSettingsText ${LANG_FRENCH} "La désinstallation conserve vos réglages et votre mot de passe enregistré. Cochez la case ci-dessous pour les supprimer aussi."
LangString SettingsSectionText ${LANG_ENGLISH} "Your settings and stored password"
LangString SettingsSectionText ${LANG_FRENCH} "Vos réglages et votre mot de passe enregistré"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductName" "${NAME}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_ENGLISH} "FileDescription" "${NAME} ${VERSION} setup"

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${SOURCE_DIR}\zqc.exe"
  File "${SOURCE_DIR}\zqc-cli.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; Started in its own folder, which users may not write, the program keeps
  ; its settings in theirs: a folder per user here would not exist for the
  ; users who have never run it, and Windows refuses a missing start folder.
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\zqc.exe" "" "$INSTDIR\zqc.exe" 0
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zqc.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "un.Program" ProgramSection
  SectionIn RO
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\zqc.exe"
  Delete "$INSTDIR\zqc-cli.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

; Only what the program writes there: the file and the temporary copies a
; save that was cut short may have left; anything else keeps the folder.
Section /o "un.Settings" SettingsSection
  SetShellVarContext current
  Delete "$APPDATA\${NAME}\${SETTINGS_FILE}"
  Delete "$APPDATA\${NAME}\.${SETTINGS_FILE}.*.tmp"
  RMDir "$APPDATA\${NAME}"
  System::Call 'advapi32::CredDeleteW(w "${CREDENTIAL_PREFIX}$APPDATA\${NAME}\${SETTINGS_FILE}", i ${CRED_TYPE_GENERIC}, i 0) i'
SectionEnd

Function un.onInit
  SectionSetText ${ProgramSection} "${NAME}"
  SectionSetText ${SettingsSection} "$(SettingsSectionText)"
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/REMOVESETTINGS" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SettingsSection}
  ${EndIf}
FunctionEnd
