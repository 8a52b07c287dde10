# zqc_add_win32_resources(TARGET DESCRIPTION [WITH_WX]) gives a Windows
# executable the program's icon and its version information (what Explorer
# shows in Properties). WITH_WX adds wx's own resources, which a static wxMSW
# needs: its cursors and the manifest that selects the themed common controls.
set(ZQC_WIN32_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../ui/app/win32)

function(zqc_add_win32_resources target description)
  cmake_parse_arguments(ARG "WITH_WX" "" "" ${ARGN})
  set(ZQC_RC_INCLUDE "")
  if(ARG_WITH_WX)
    set(ZQC_RC_INCLUDE "#include \"wx/msw/wx.rc\"")
  endif()
  set(ZQC_RC_DESCRIPTION "${description}")
  set(ZQC_RC_NAME ${target})
  get_filename_component(ZQC_RC_ICON ${ZQC_WIN32_RESOURCE_DIR}/zqc.ico ABSOLUTE)
  configure_file(${ZQC_WIN32_RESOURCE_DIR}/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()
