# Shared build settings and the helpers that every folder uses.

# A lean build for a quick whole test run (CI on small machines): lighter
# optimisation and no debug information; sanitizer builds keep line tables.
option(TRAVONEL_LEAN "Build for a quick test run: -O1, no debug information" OFF)
if(TRAVONEL_LEAN)
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -DNDEBUG")
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -DNDEBUG")
  set(CMAKE_C_FLAGS_DEBUG "-O0 -g1")
  set(CMAKE_CXX_FLAGS_DEBUG "-O0 -g1")
endif()

# The gold linker links the many test programs in about half the time of
# the default one; it comes with binutils.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=gold" TRAVONEL_HAVE_GOLD)
if(TRAVONEL_HAVE_GOLD)
  add_link_options(-fuse-ld=gold)
endif()

# Byte-exact output on every machine: no contraction of a*b+c into fused
# multiply-adds and no fast-math reassociation.
set(TRAVONEL_COMPILE_OPTIONS -Wall -Wextra -ffp-contract=off -fno-fast-math)
if(TRAVONEL_SANITIZE)
  list(APPEND TRAVONEL_COMPILE_OPTIONS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# travonel_library(<name> DEPS <libs...> [EXCLUDE <regex>]): one static library from every
# source of the current folder (sub-folders included).
function(travonel_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(ARG_EXCLUDE AND sources)
    # Sources that belong to a program rather than the library.
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT sources)
    # A folder whose first sources are still to come.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${TRAVONEL_COMPILE_OPTIONS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(TRAVONEL_LEAN)
    # A lean build compiles a library's sources in batches: the common
    # headers are read once a batch instead of once a source.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    foreach(src ${sources})
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
      if(rel IN_LIST TRAVONEL_UNITY_ALONE)
        set_source_files_properties(${src} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# Sources whose file-local names clash with a neighbour's in a batch, or
# whose system headers define macros (Xlib's None, Status, Bool) that would
# reach the sources after them: they are compiled alone.
set(TRAVONEL_UNITY_ALONE
  app/editor/building_chooser_folders.cpp
  app/editor/building_chooser_layout.cpp
  app/editor/building_preview_window.cpp
  app/style_setup.cpp
  building/construct_view/construct_view_input.cpp
  building/construct_view/construct_view_paint.cpp
  building/model/texture_surface.cpp
  graphics/buffers/buffer_draw.cpp
  graphics/buffers/raster.cpp
  graphics/display/display_system.cpp
  platform/host/x_message_box.cpp
  platform/host/x_wake_errors.cpp
  resources/store/db_segment_qiff.cpp
  windows/core/win_mgr.cpp
  windows/controls/win_column_list.cpp
  windows/controls/win_combo_box.cpp
  windows/controls/win_list_box.cpp
  windows/controls/win_msg_box.cpp
  windows/controls/win_spinner.cpp
  windows/controls/win_text_field.cpp
  windows/controls/win_text_view.cpp)

# Compile options of every test program (and of the precompiled header they
# share, which must be built with the same ones).
function(travonel_test_compile_options target)
  target_compile_options(${target} PRIVATE ${TRAVONEL_COMPILE_OPTIONS})
  if(TRAVONEL_LEAN)
    # Test code needs no optimisation; the libraries it calls keep theirs.
    target_compile_options(${target} PRIVATE -O0)
  endif()
  target_compile_definitions(${target} PRIVATE
    TRAVONEL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
endfunction()

# travonel_tests(<folder> DEPS <libs...>): one GoogleTest program per
# <role>_test.cpp of tests/<folder> and its sub-folders, named
# test_<folder>_<role>.
function(travonel_tests folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  foreach(src ${tests})
    get_filename_component(role ${src} NAME_WE)
    string(REGEX REPLACE "_test$" "" role ${role})
    set(target test_${folder}_${role})
    add_executable(${target} ${src})
    travonel_test_compile_options(${target})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} travonel_test_support GTest::gtest GTest::gmock)
    # GoogleTest's headers are parsed once for every test program.
    target_precompile_headers(${target} REUSE_FROM travonel_test_pch)
    # A hung test fails after five minutes instead of holding up the run.
    set(properties ENVIRONMENT "TRAVONEL_HEADLESS=1" TIMEOUT 300)
    # Labelled programs also run on their own in CI: the parser tests under
    # the sanitizers, the end-to-end tests built with Clang. Each label has
    # a list TRAVONEL_<LABEL>_TESTS and a target <label>_tests that builds them.
    set(labels "")
    foreach(label parser end_to_end)
      string(TOUPPER "TRAVONEL_${label}_TESTS" members)
      if("${folder}_${role}" IN_LIST ${members})
        list(APPEND labels ${label})
        add_dependencies(${label}_tests ${target})
      endif()
    endforeach()
    # One CTest entry per program: its cases run in one process, which is
    # far quicker than a process per case and needs no discovery step.
    # Programs of long rows (TRAVONEL_ROW_TESTS) get an entry per row from
    # their own lists instead.
    if(NOT "${folder}_${role}" IN_LIST TRAVONEL_ROW_TESTS)
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES ${properties})
      if(labels)
        set_tests_properties(${target} PROPERTIES LABELS "${labels}")
      endif()
    endif()
  endforeach()
endfunction()

# travonel_module_resources(<target> <folder> [GENERATED <files...>]):
# compiles the files of the folder, and files a build step makes, into the
# target as its module resources (the bitmaps and string table the program
# finds by id; cmake/make_module_resources.cmake names them).
function(travonel_module_resources target folder)
  cmake_parse_arguments(ARG "" "" "GENERATED" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*)
  list(APPEND files ${ARG_GENERATED})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_module_resources.cpp)
  set(script ${PROJECT_SOURCE_DIR}/cmake/make_module_resources.cmake)
  string(REPLACE ";" "\\;" file_list "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${out}" "-DFILES=${file_list}" -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Module resources of ${target}")
  target_sources(${target} PRIVATE ${out})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
