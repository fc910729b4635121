; The Windows installer. Built by packaging/windows/package.sh with makensis:
;   makensis -DVERSION=3.8 -DSTAGE=<folder of the zip> -DSTAGE_LIST=<its uninstall list>
;            -DLICENCE=<licence text> -DICON=<.ico> -DOUTFILE=<setup.exe> installer.nsi
;
; Installs for the current user without administrator rights (the default), or for all users
; when started as administrator (the choice on the first page, or /AllUsers on the command
; line). Silent: /S, with /D=folder (last, unquoted) for the folder and /AllUsers for all users.
; The uninstaller leaves the user's settings and backups unless asked (or /RemoveUserData).

Unicode true
; A 64-bit installer for the 64-bit program: no 32-bit layer needed (Windows' WoW64, Wine's wine32).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include x64.nsh

!define PRODUCT "VelmoEXCEL"
!define DISPLAY_NAME "VelmoEXCEL批量替换"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VelmoEXCEL"
!define APP_KEY "Software\Classes\Applications\velmoexcel.exe"

Name "${DISPLAY_NAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\VelmoEXCEL"
BrandingText "${PRODUCT} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=2052 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=2052 "FileDescription" "${DISPLAY_NAME} 安装程序"
VIAddVersionKey /LANG=2052 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=2052 "LegalCopyright" "Copyright (c) 2024-2026 the VelmoEXCEL developers, MIT licence"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

Var AllUsers         ; 1: for every user (HKLM, Program Files), 0: for the current user
Var IsAdmin
Var RadioCurrent
Var RadioAll
Var RemoveUserData

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
Page custom ModePage ModePageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION RunInstalled
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

; --- who the installation is for ---------------------------------------------------------

!macro UseContext
  ${If} $AllUsers == 1
    SetShellVarContext all
  ${Else}
    SetShellVarContext current
  ${EndIf}
!macroend

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${DISPLAY_NAME} 需要 64 位 Windows。" /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  UserInfo::GetAccountType
  Pop $0
  StrCpy $IsAdmin 0
  ${If} $0 == "Admin"
    StrCpy $IsAdmin 1
  ${EndIf}
  StrCpy $AllUsers 0
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/AllUsers" $2
  ${IfNot} ${Errors}
    ${If} $IsAdmin != 1
      MessageBox MB_ICONSTOP "为所有用户安装需要管理员权限：请以管理员身份运行安装程序。" /SD IDOK
      SetErrorLevel 740 ; ERROR_ELEVATION_REQUIRED
      Quit
    ${EndIf}
    StrCpy $AllUsers 1
  ${EndIf}
  ; /D= on the command line has set $INSTDIR already; otherwise the folder follows the choice.
  ${If} $INSTDIR == "$LOCALAPPDATA\Programs\VelmoEXCEL"
  ${AndIf} $AllUsers == 1
    StrCpy $INSTDIR "$PROGRAMFILES64\VelmoEXCEL"
  ${EndIf}
FunctionEnd

Function ModePage
  !insertmacro MUI_HEADER_TEXT "安装方式" "选择为谁安装 ${DISPLAY_NAME}。"
  nsDialogs::Create 1018
  Pop $0
  ${NSD_CreateRadioButton} 0 10u 100% 12u "只为我安装（推荐，不需要管理员权限）"
  Pop $RadioCurrent
  ${NSD_CreateRadioButton} 0 30u 100% 12u "为这台电脑的所有用户安装"
  Pop $RadioAll
  ${If} $IsAdmin != 1
    EnableWindow $RadioAll 0
    ${NSD_CreateLabel} 12u 46u 95% 24u "为所有用户安装需要管理员权限：请右键单击安装程序，选择“以管理员身份运行”。"
    Pop $0
  ${EndIf}
  ${If} $AllUsers == 1
    ${NSD_Check} $RadioAll
  ${Else}
    ${NSD_Check} $RadioCurrent
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function ModePageLeave
  ${NSD_GetState} $RadioAll $0
  ${If} $0 == ${BST_CHECKED}
    ${If} $AllUsers != 1
      StrCpy $INSTDIR "$PROGRAMFILES64\VelmoEXCEL"
    ${EndIf}
    StrCpy $AllUsers 1
  ${Else}
    ${If} $AllUsers == 1
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\VelmoEXCEL"
    ${EndIf}
    StrCpy $AllUsers 0
  ${EndIf}
FunctionEnd

; Started from the finish page in the user's Documents, like the shortcut, so its settings file
; lands where the shortcut will find it.
Function RunInstalled
  SetOutPath "$DOCUMENTS"
  Exec '"$INSTDIR\velmoexcel.exe"'
FunctionEnd

; --- install -------------------------------------------------------------------------------

!macro WriteRegistry ROOT
  ; Apps & features
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayName" "${DISPLAY_NAME}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "Publisher" "VelmoEXCEL developers"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\velmoexcel.exe,0"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr ${ROOT} "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD ${ROOT} "${UNINSTALL_KEY}" "EstimatedSize" $0
  ; "Open with" for .xlsx, .xls and XML Spreadsheet 2003 (.xml): the window takes the workbook
  ; on its command line and lists it.
  WriteRegStr ${ROOT} "${APP_KEY}" "FriendlyAppName" "${DISPLAY_NAME}"
  WriteRegStr ${ROOT} "${APP_KEY}\DefaultIcon" "" "$INSTDIR\velmoexcel.exe,0"
  WriteRegStr ${ROOT} "${APP_KEY}\shell\open\command" "" '"$INSTDIR\velmoexcel.exe" "%1"'
  WriteRegStr ${ROOT} "${APP_KEY}\SupportedTypes" ".xlsx" ""
  WriteRegStr ${ROOT} "${APP_KEY}\SupportedTypes" ".xls" ""
  WriteRegStr ${ROOT} "${APP_KEY}\SupportedTypes" ".xml" ""
  WriteRegStr ${ROOT} "Software\Classes\.xlsx\OpenWithList\velmoexcel.exe" "" ""
  WriteRegStr ${ROOT} "Software\Classes\.xls\OpenWithList\velmoexcel.exe" "" ""
  WriteRegStr ${ROOT} "Software\Classes\.xml\OpenWithList\velmoexcel.exe" "" ""
  WriteRegStr ${ROOT} "Software\VelmoEXCEL" "InstallDir" "$INSTDIR"
  WriteRegDWORD ${ROOT} "Software\VelmoEXCEL" "AllUsers" $AllUsers
!macroend

Section "VelmoEXCEL" SecMain
  SectionIn RO
  !insertmacro UseContext
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The window keeps its settings file in the folder it starts in: the shortcut starts in the
  ; user's Documents (expanded per user when the shortcut is opened), never in the install folder.
  StrCpy $OUTDIR "%USERPROFILE%\Documents"
  CreateShortCut "$SMPROGRAMS\${DISPLAY_NAME}.lnk" "$INSTDIR\velmoexcel.exe" "" "$INSTDIR\velmoexcel.exe" 0
  SetOutPath "$INSTDIR"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  ${If} $AllUsers == 1
    !insertmacro WriteRegistry HKLM
  ${Else}
    !insertmacro WriteRegistry HKCU
  ${EndIf}
SectionEnd

; --- uninstall -----------------------------------------------------------------------------

Function un.onInit
  SetRegView 64
  ; Installed for all users when the uninstaller sits where the all-users entry points.
  StrCpy $AllUsers 0
  ReadRegStr $0 HKLM "Software\VelmoEXCEL" "InstallDir"
  ${If} $0 == $INSTDIR
    StrCpy $AllUsers 1
    UserInfo::GetAccountType
    Pop $1
    ${If} $1 != "Admin"
      MessageBox MB_ICONSTOP "${DISPLAY_NAME} 是为所有用户安装的，卸载需要管理员权限。" /SD IDOK
      SetErrorLevel 740
      Quit
    ${EndIf}
  ${EndIf}
  StrCpy $RemoveUserData 0
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/RemoveUserData" $2
  ${IfNot} ${Errors}
    StrCpy $RemoveUserData 1
  ${EndIf}
FunctionEnd

!macro DeleteRegistry ROOT
  DeleteRegKey ${ROOT} "${UNINSTALL_KEY}"
  DeleteRegKey ${ROOT} "${APP_KEY}"
  DeleteRegKey ${ROOT} "Software\Classes\.xlsx\OpenWithList\velmoexcel.exe"
  DeleteRegKey ${ROOT} "Software\Classes\.xls\OpenWithList\velmoexcel.exe"
  DeleteRegKey ${ROOT} "Software\Classes\.xml\OpenWithList\velmoexcel.exe"
  DeleteRegKey ${ROOT} "Software\VelmoEXCEL"
!macroend

Section "Uninstall"
  !insertmacro UseContext
  Delete "$SMPROGRAMS\${DISPLAY_NAME}.lnk"
  ; Exactly what the installer put there (the list is written by package.sh), then the folder
  ; if it is empty: files the user put beside them stay.
  !include "${STAGE_LIST}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ${If} $AllUsers == 1
    !insertmacro DeleteRegistry HKLM
  ${Else}
    !insertmacro DeleteRegistry HKCU
  ${EndIf}

  ${If} $RemoveUserData != 1
    MessageBox MB_YESNO|MB_DEFBUTTON2|MB_ICONQUESTION "同时删除您的设置和替换前保留的原文件备份吗？$\n$\n（$LOCALAPPDATA\velmoexcel 和“文档”中的设置文件 velPz）" /SD IDNO IDNO keep
    StrCpy $RemoveUserData 1
  keep:
  ${EndIf}
  ${If} $RemoveUserData == 1
    SetShellVarContext current
    RMDir /r "$LOCALAPPDATA\velmoexcel"
    Delete "$DOCUMENTS\velPz"
  ${EndIf}
SectionEnd
