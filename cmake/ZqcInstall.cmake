# cmake --install: the three programs under ${bindir}; for zqc its desktop
# entry, icon (hicolor: scalable plus PNG sizes), AppStream metainfo, all named
# by one application id; a manual page per program; the server's systemd unit
# and its sample library under ${datadir}/zqc-server/seed, where the installed
# zqc-server looks for it relative to its own location.
include(GNUInstallDirs)

set(ZQC_APP_ID "org.zorqa.Contribution")
set(ZQC_SYSTEMD_UNIT_DIR "lib/systemd/system" CACHE STRING
  "Where zqc-server.service goes (relative to the prefix, or absolute)")

set(zqc_linux ${PROJECT_SOURCE_DIR}/packaging/linux)
set(zqc_man_pages)

if(TARGET zqc)
  install(TARGETS zqc RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The code viewer's module, which zqc looks for in lib/zqc beside its bin folder.
  install(TARGETS zqc_viewer_module LIBRARY DESTINATION lib/zqc)
  install(FILES ${zqc_linux}/${ZQC_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${zqc_linux}/${ZQC_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(FILES ${PROJECT_SOURCE_DIR}/ui/app/icons/zqc.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ZQC_APP_ID}.svg)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/ui/app/icons/zqc-${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${ZQC_APP_ID}.png)
  endforeach()
  list(APPEND zqc_man_pages ${zqc_linux}/man/zqc.1)
endif()

if(TARGET zqc-cli)
  install(TARGETS zqc-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  list(APPEND zqc_man_pages ${zqc_linux}/man/zqc-cli.1)
endif()

if(TARGET zqc-server)
  install(TARGETS zqc-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/server/seed/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zqc-server/seed)
  # The unit names the installed program by its full path, made when
  # installing so that cmake --install --prefix gets its own.
  set(zqc_unit ${PROJECT_BINARY_DIR}/packaging/zqc-server.service)
  install(CODE "
    set(bindir \"${CMAKE_INSTALL_BINDIR}\")
    if(NOT IS_ABSOLUTE \"\${bindir}\")
      set(bindir \"\${CMAKE_INSTALL_PREFIX}/\${bindir}\")
    endif()
    set(ZQC_SERVER_PROGRAM \"\${bindir}/zqc-server\")
    configure_file(\"${zqc_linux}/zqc-server.service.in\" \"${zqc_unit}\" @ONLY)
  ")
  install(FILES ${zqc_unit} DESTINATION ${ZQC_SYSTEMD_UNIT_DIR})
  list(APPEND zqc_man_pages ${zqc_linux}/man/zqc-server.1)
endif()

if(zqc_man_pages)
  install(FILES ${zqc_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# A packager's checks of the install (DESTDIR), and the READMEs against the
# tree and this build's programs.
if(ZQC_TESTS)
  add_test(NAME install_destdir COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-install.sh ${PROJECT_BINARY_DIR})
  set(zqc_documents ${PROJECT_SOURCE_DIR}/server/README.md)
  if(TARGET zqc)
    list(PREPEND zqc_documents ${PROJECT_SOURCE_DIR}/README.md)
  endif()
  find_package(Python3 COMPONENTS Interpreter)
  if(Python3_Interpreter_FOUND)
    add_test(NAME docs_match
      COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/check-docs.py ${PROJECT_BINARY_DIR} ${zqc_documents})
  else()
    message(WARNING "python3 is missing: the READMEs will not be checked (scripts/setup-deps.sh installs it)")
  endif()
  set_tests_properties(install_destdir PROPERTIES TIMEOUT 180 LABELS install)
  # A fuzz build asked of GCC stops at configure time with its reason.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(zqc_refused_fuzz ${PROJECT_BINARY_DIR}/fuzz-refusal-check)
    add_test(NAME configure_fuzz_needs_clang
      COMMAND sh -c "rm -rf \"$1\" && \"$4\" -S \"$2\" -B \"$1\" -DZQC_FUZZ=ON -DCMAKE_CXX_COMPILER=\"$3\" 2>&1; status=$?; rm -rf \"$1\"; exit $status"
        sh ${zqc_refused_fuzz} ${PROJECT_SOURCE_DIR} ${CMAKE_CXX_COMPILER} ${CMAKE_COMMAND})
    set_tests_properties(configure_fuzz_needs_clang PROPERTIES TIMEOUT 120
      PASS_REGULAR_EXPRESSION "ZQC_FUZZ=ON needs Clang")
  endif()
endif()
