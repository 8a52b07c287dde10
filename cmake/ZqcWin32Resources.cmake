# zqc_add_win32_resources(TARGET DESCRIPTION [WITH_WX]) gives a Windows
# executable the program's icon, its version information (what Explorer
# shows in Properties) and a manifest that runs it with the user's own rights
# (asInvoker). WITH_WX adds wx's own resources, which a static wxMSW needs
# (its cursors), and the themed common controls to the manifest.
set(ZQC_WIN32_RESOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../ui/app/win32)

function(zqc_add_win32_resources target description)
  cmake_parse_arguments(ARG "WITH_WX" "" "" ${ARGN})
  set(ZQC_RC_INCLUDE "")
  set(ZQC_MANIFEST_DEPENDENCIES "")
  if(ARG_WITH_WX)
    # wx's manifest would be a second one with the same id.
    set(ZQC_RC_INCLUDE "#define wxUSE_NO_MANIFEST 1\n#include \"wx/msw/wx.rc\"")
    string(CONCAT ZQC_MANIFEST_DEPENDENCIES
      "  <dependency>\n"
      "    <dependentAssembly>\n"
      "      <assemblyIdentity type=\"win32\" name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
      " processorArchitecture=\"*\" publicKeyToken=\"6595b64144ccf1df\" language=\"*\"/>\n"
      "    </dependentAssembly>\n"
      "  </dependency>\n")
  endif()
  set(ZQC_RC_DESCRIPTION "${description}")
  set(ZQC_RC_NAME ${target})
  get_filename_component(ZQC_RC_ICON ${ZQC_WIN32_RESOURCE_DIR}/zqc.ico ABSOLUTE)
  set(ZQC_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  configure_file(${ZQC_WIN32_RESOURCE_DIR}/program.manifest.in ${ZQC_RC_MANIFEST} @ONLY)
  configure_file(${ZQC_WIN32_RESOURCE_DIR}/program.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  # The resource compiler reads the manifest: a change of it remakes the resources.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES OBJECT_DEPENDS ${ZQC_RC_MANIFEST})
endfunction()
