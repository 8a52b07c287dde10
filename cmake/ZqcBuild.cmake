# Shared build helpers: warnings, sanitizers, one library per folder, one test
# executable per module.

add_library(zqc_options INTERFACE)
target_compile_options(zqc_options INTERFACE
  $<$<CXX_COMPILER_ID:GNU,Clang>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>
  $<$<CXX_COMPILER_ID:MSVC>:/W4 /utf-8>
  # GCC 12 at -O3 reports std::string copies as overlapping (GCC bug 105329).
  $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
if(ZQC_WERROR)
  target_compile_options(zqc_options INTERFACE $<$<CXX_COMPILER_ID:GNU,Clang>:-Werror> $<$<CXX_COMPILER_ID:MSVC>:/WX>)
endif()
if(ZQC_SANITIZE)
  target_compile_options(zqc_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(zqc_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZQC_FUZZ)
  # Every library gets coverage so the fuzzers can steer through it.
  target_compile_options(zqc_options INTERFACE -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer)
  target_link_options(zqc_options INTERFACE -fsanitize=address)
endif()

# zqc_add_library(NAME [LINKS libs...]) builds every .cpp of the current folder
# (and of posix/ or win32/ when PLATFORM_SPLIT is given) into a static library.
function(zqc_add_library name)
  cmake_parse_arguments(ARG "PLATFORM_SPLIT" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_PLATFORM_SPLIT)
    if(WIN32)
      file(GLOB system_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/win32/*.cpp)
    else()
      file(GLOB system_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/posix/*.cpp)
    endif()
    list(APPEND sources ${system_sources})
  endif()
  if(NOT sources)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${placeholder} "// ${name} has no sources yet.\n")
    set(sources ${placeholder})
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC zqc_options ${ARG_LINKS})
endfunction()

# What Windows leaves out, each with its reason, given before the module's
# zqc_add_*test_module call:
#   zqc_skip_on_windows(MODULE TESTS REASON): the tests that the GoogleTest
#     pattern TESTS names (as --gtest_filter takes it) do not run in MODULE;
#   zqc_skip_file_on_windows(MODULE FILE REASON): the file FILE of the tests/
#     folder is not built into MODULE (it needs Linux as a whole);
#   LINUX_ONLY REASON on zqc_add_*test_module: the whole module.
# Each is printed when configuring and listed in left-out-on-windows.txt in
# the build tree.
if(WIN32)
  file(WRITE ${CMAKE_BINARY_DIR}/left-out-on-windows.txt "")
endif()

function(zqc_record_left_out what reason)
  if(WIN32)
    message(STATUS "Left out on Windows: ${what}: ${reason}")
    file(APPEND ${CMAKE_BINARY_DIR}/left-out-on-windows.txt "${what}: ${reason}\n")
  endif()
endfunction()

function(zqc_check_skip_order module)
  if(TARGET ${module})
    message(FATAL_ERROR "zqc_skip_*on_windows(${module} ...) comes after the module: put it before")
  endif()
endfunction()

function(zqc_skip_on_windows module tests reason)
  zqc_check_skip_order(${module})
  if(WIN32)
    set_property(GLOBAL APPEND PROPERTY ZQC_SKIPPED_TESTS_${module} "${tests}")
    zqc_record_left_out("${module} ${tests}" "${reason}")
  endif()
endfunction()

function(zqc_skip_file_on_windows module file reason)
  zqc_check_skip_order(${module})
  if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${file})
    message(FATAL_ERROR "zqc_skip_file_on_windows(${module}): no tests/${file}")
  endif()
  if(WIN32)
    set_property(GLOBAL APPEND PROPERTY ZQC_SKIPPED_FILES_${module} ${CMAKE_CURRENT_SOURCE_DIR}/tests/${file})
    zqc_record_left_out("${module} tests/${file}, the whole file" "${reason}")
  endif()
endfunction()

# zqc_test_sources(OUT MODULE glob): the files of the tests/ folder beside the
# calling CMakeLists.txt that match glob, less those left out of MODULE.
function(zqc_test_sources out module glob)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/${glob})
  get_property(skipped GLOBAL PROPERTY ZQC_SKIPPED_FILES_${module})
  if(skipped)
    list(REMOVE_ITEM sources ${skipped})
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# zqc_test_filter(OUT MODULE): the --gtest_filter value that leaves out the
# tests skipped in MODULE, or nothing.
function(zqc_test_filter out module)
  get_property(skipped GLOBAL PROPERTY ZQC_SKIPPED_TESTS_${module})
  set(filter "")
  if(skipped)
    list(JOIN skipped ":" joined)
    set(filter "-${joined}")
  endif()
  set(${out} "${filter}" PARENT_SCOPE)
endfunction()

# zqc_test_links(OUT libs...): the libraries a test module links. The
# server's test support exists only where the server is built (not on
# Windows); the files that need it are left out there.
function(zqc_test_links out)
  set(links ${ARGN})
  if(WIN32)
    list(REMOVE_ITEM links zqc_server_test_support)
  endif()
  set(${out} ${links} PARENT_SCOPE)
endfunction()

# Tests of a cross build run under Wine through scripts/wine-test.sh: the
# windowless ones in one Wine prefix of the build tree, with one X server and
# one Wine server for the whole run (the CTest fixture zqc_wine, which makes
# the prefix anew each run); each GUI module in a prefix of its own on its own
# X server (Wine's desktop stays on the X server it started on).
set(ZQC_GUI_TEST_EMULATOR "")
set(ZQC_WINE_FIXTURE "")
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(ZQC_WINE_TEST_PREFIX ${CMAKE_BINARY_DIR}/wine)
  set(zqc_wine_test bash ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-test.sh)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${zqc_wine_test} ${ZQC_WINE_TEST_PREFIX})
  set(ZQC_GUI_TEST_EMULATOR ${zqc_wine_test} --own-prefix)
  set(ZQC_WINE_FIXTURE zqc_wine)
endif()

# zqc_add_wine_fixture(): the fixture's setup and clean-up tests (after
# enable_testing).
function(zqc_add_wine_fixture)
  if(NOT ZQC_WINE_FIXTURE)
    return()
  endif()
  add_test(NAME wine_start COMMAND ${zqc_wine_test} --start ${ZQC_WINE_TEST_PREFIX})
  add_test(NAME wine_stop COMMAND ${zqc_wine_test} --stop ${ZQC_WINE_TEST_PREFIX})
  set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP zqc_wine TIMEOUT 120)
  set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP zqc_wine TIMEOUT 60)
endfunction()

# zqc_add_test_module(NAME [PATTERN glob] [SERIAL] [ENVIRONMENT vars...]
# [LINUX_ONLY reason] LINKS libs...) builds the files of the tests/ folder
# beside the calling CMakeLists.txt that match PATTERN (default *_test.cpp)
# into one GoogleTest executable. SERIAL keeps every other test from running
# beside these (they share outside state).
function(zqc_add_test_module name)
  if(NOT ZQC_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "SERIAL" "PATTERN;LINUX_ONLY" "LINKS;ENVIRONMENT" ${ARGN})
  if(WIN32 AND ARG_LINUX_ONLY)
    zqc_record_left_out("${name}, the whole module" "${ARG_LINUX_ONLY}")
    return()
  endif()
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*_test.cpp")
  endif()
  zqc_test_sources(sources ${name} ${ARG_PATTERN})
  if(NOT sources)
    return()
  endif()
  zqc_test_links(links ${ARG_LINKS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zqc_options ${links} GTest::gtest GTest::gtest_main)
  zqc_test_filter(filter ${name})
  if(ARG_ENVIRONMENT)
    # One CTest entry for the whole executable: discovered tests would keep
    # only the first variable of the list.
    set(filter_argument "")
    if(filter)
      set(filter_argument "--gtest_filter=${filter}")
    endif()
    add_test(NAME ${name} COMMAND ${name} ${filter_argument})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 RUN_SERIAL ${serial} ENVIRONMENT "${ARG_ENVIRONMENT}")
    if(ZQC_WINE_FIXTURE)
      set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${ZQC_WINE_FIXTURE})
    endif()
  else()
    set(fixture_property "")
    if(ZQC_WINE_FIXTURE)
      set(fixture_property FIXTURES_REQUIRED ${ZQC_WINE_FIXTURE})
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${filter}"
      PROPERTIES TIMEOUT 120 RUN_SERIAL ${serial} ${fixture_property})
  endif()
endfunction()

# zqc_wx: wxWidgets 3.2 for the window libraries. Its headers are system
# headers so that our warning flags do not apply to them.
function(zqc_find_wx)
  if(TARGET zqc_wx)
    return()
  endif()
  if(WIN32)
    # The MSW build of scripts/build-wxmsw.sh is static only.
    set(wxWidgets_USE_STATIC ON)
  endif()
  find_package(wxWidgets 3.2 REQUIRED COMPONENTS webview core base)
  add_library(zqc_wx INTERFACE)
  target_include_directories(zqc_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(zqc_wx INTERFACE ${wxWidgets_DEFINITIONS})
  target_compile_options(zqc_wx INTERFACE ${wxWidgets_CXX_FLAGS})
  target_link_libraries(zqc_wx INTERFACE ${wxWidgets_LIBRARIES})
endfunction()

# zqc_add_gui_test_module(NAME [PATTERN glob] [LINUX_ONLY reason] LINKS
# libs...) builds a test executable that runs the real toolkit: its main()
# starts wxWidgets before the tests (tests/support/gui_test_main.cpp). Each run
# gets an X server of its own (scripts/run-gui-test.sh), and under Wine a Wine
# prefix of its own, so GUI modules can run beside each other. What is left out
# of it is left out as for zqc_add_test_module.
function(zqc_add_gui_test_module name)
  if(NOT ZQC_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "PATTERN;LINUX_ONLY" "LINKS;ENVIRONMENT" ${ARGN})
  if(WIN32 AND ARG_LINUX_ONLY)
    zqc_record_left_out("${name}, the whole module" "${ARG_LINUX_ONLY}")
    return()
  endif()
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*_test.cpp")
  endif()
  zqc_test_sources(sources ${name} ${ARG_PATTERN})
  if(NOT sources)
    return()
  endif()
  zqc_test_links(links ${ARG_LINKS})
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE zqc_options ${links} zqc_gui_test_support)
  zqc_test_filter(filter ${name})
  set(filter_argument "")
  if(filter)
    set(filter_argument "--gtest_filter=${filter}")
  endif()
  add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/scripts/run-gui-test.sh ${ZQC_GUI_TEST_EMULATOR}
    $<TARGET_FILE:${name}> ${filter_argument})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS gui ENVIRONMENT "${ARG_ENVIRONMENT}")
endfunction()
