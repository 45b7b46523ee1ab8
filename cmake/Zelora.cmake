# Build conventions shared by every target.
#
# The program folder: build/zelora/ is laid out as the installed program folder. Programs and modules go
# there (or into a sub-folder such as tov/ or tts/); the platform's shared libraries go into
# build/zelora/lib/, found through RPATH from wherever a program or module sits.

set(ZELORA_PROGRAM_DIR ${CMAKE_BINARY_DIR}/zelora)
set(ZELORA_LIB_DIR ${ZELORA_PROGRAM_DIR}/lib)
file(MAKE_DIRECTORY ${ZELORA_LIB_DIR})

# Where the program folder's programs and libraries look for the libraries they link: only in the program folder,
# by paths relative to their own file ($ORIGIN), then where the system keeps its own. No absolute folder of the
# build tree is written into them (CMake would otherwise put the folder of every library linked from the build
# tree first): such a folder stays searched first wherever the program folder is copied to, and whoever may
# write there chooses the libc and the espeak-ng every program loads.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# Linking: lld where the compiler can use it (it links in a fraction of the default linker's time). Not gold:
# it writes no RUNPATH, which the program folder's layout needs.
# Each link runs on one thread: the build already runs links and compiles side by side, and a link's own threads
# only add processor time (a fifth more for a test program of the sanitizer tree).
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld ZELORA_HAVE_LLD)
if(ZELORA_HAVE_LLD)
  add_link_options(-fuse-ld=lld LINKER:--threads=1)
endif()

add_library(zelora_warnings INTERFACE)
target_compile_options(zelora_warnings INTERFACE -Wall -Wextra)
if(ZELORA_WERROR)
  target_compile_options(zelora_warnings INTERFACE -Werror)
endif()

# The sanitizer tree: the address and undefined-behaviour checkers in everything built. With clang it is also
# the fuzz tree (ZELORA_FUZZ): everything gets libFuzzer's coverage too, and the fuzz targets (fuzz/) link the
# same libraries as the tests.
if(ZELORA_SANITIZE OR ZELORA_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(ZELORA_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Unity build (ZELORA_UNITY, on by default): the sources of every library, module and program are compiled in
# batches as one translation unit, which spares parsing the same headers, and compiling the same inline functions
# and templates, again for each batch. A target of up to ZELORA_UNITY_BATCH sources is one batch; a larger one is
# cut into batches of even size, none larger (80 sources make two batches of 40, not one of 64 and one of 16):
# fewer and larger batches take less processor time in all (a fifth less for batches of about 40 than for batches
# of 16), and the test programs leave even two cores enough to do beside a long batch.
# The files of one target therefore share one scope: names local to a file (anonymous namespaces, static
# functions and constants, using-declarations, macros) must not repeat in another file of the same target. A file
# that cannot keep to that sets SKIP_UNITY_BUILD_INCLUSION with a line saying why. -DZELORA_UNITY=OFF turns it off.
# Test programs are one source each and are not batched.
set(CMAKE_UNITY_BUILD ${ZELORA_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZELORA_UNITY_BATCH})

# zelora_even_unity_batches(<folder>): the even batches above, for the targets of <folder> and of the folders
# below it; run once every target is made (deferred to the end of the top folder).
function(zelora_even_unity_batches dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(unity ${t} UNITY_BUILD)
    get_target_property(sources ${t} SOURCES)
    if(NOT unity OR NOT sources)
      continue()
    endif()
    list(FILTER sources INCLUDE REGEX "\\.(c|cpp|cxx|cc)$")
    list(LENGTH sources n)
    if(ZELORA_UNITY_BATCH GREATER 0 AND n GREATER ZELORA_UNITY_BATCH)
      math(EXPR batches "(${n} + ${ZELORA_UNITY_BATCH} - 1) / ${ZELORA_UNITY_BATCH}")
      math(EXPR size "(${n} + ${batches} - 1) / ${batches}")
      set_target_properties(${t} PROPERTIES UNITY_BUILD_BATCH_SIZE ${size})
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(f ${folders})
    zelora_even_unity_batches(${f})
  endforeach()
endfunction()
if(ZELORA_UNITY)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL zelora_even_unity_batches ${CMAKE_SOURCE_DIR})
endif()
if(ZELORA_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC takes a class of one source that holds a type of that source's anonymous namespace for one of a header
  # once the source is included into a batch.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()

# zelora_sources(<var> <folder> [EXCLUDE <file>...]): the .cpp files of <folder> and of every folder below it,
# but for the files named after EXCLUDE (paths under <folder>: the sources of another target kept beside them).
function(zelora_sources var folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "EXCLUDE")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${folder}/*.cpp)
  foreach(f ${arg_EXCLUDE})
    if(NOT EXISTS ${folder}/${f})
      message(FATAL_ERROR "zelora_sources: ${folder}/${f} left out but not there")
    endif()
    list(REMOVE_ITEM files ${folder}/${f})
  endforeach()
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# zelora_internal_headers(<target> <folder>): the internal headers of <folder> and of its sub-folders, included by
# their bare names from any source of the target.
function(zelora_internal_headers target folder)
  file(GLOB subs LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*)
  set(dirs ${folder})
  foreach(d ${subs})
    if(IS_DIRECTORY ${d})
      list(APPEND dirs ${d})
    endif()
  endforeach()
  target_include_directories(${target} PRIVATE ${dirs})
endfunction()

# Symbols. Every library and module is built with hidden symbols; a library exports what its public headers
# declare (between ZELORA_API_BEGIN and ZELORA_API_END, see zelora/export.h), and a loaded module exports
# exactly its entry points (zelora_module_exports).

# zelora_platform_library(<target> <sources...>): a shared library of the platform, in lib/.
function(zelora_platform_library target)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${ZELORA_LIB_DIR}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    BUILD_RPATH "$ORIGIN")
  target_link_libraries(${target} PUBLIC zelbase PRIVATE zelora_warnings)
endfunction()

# zelora_internals(<library>): <library>_internals, a static library of the same objects as <library>, for the
# tests that reach its internals (its internal headers are found by bare name). Only tests link it; it is built
# when one of them is.
function(zelora_internals lib)
  add_library(${lib}_internals STATIC EXCLUDE_FROM_ALL $<TARGET_OBJECTS:${lib}>)
  target_include_directories(${lib}_internals PUBLIC $<TARGET_PROPERTY:${lib},INCLUDE_DIRECTORIES>)
  target_link_libraries(${lib}_internals PUBLIC $<TARGET_PROPERTY:${lib},LINK_LIBRARIES>)
endfunction()

# zelora_module(<target> <subdir> <output name> <sources...>): a shared library the system loads by name
# (OrvDax.so, Vekpch.so ...), placed in the program folder or one of its sub-folders; no "lib" prefix.
function(zelora_module target subdir outname)
  add_library(${target} SHARED ${ARGN})
  if(subdir STREQUAL ".")
    set(dir ${ZELORA_PROGRAM_DIR})
    set(rp "$ORIGIN/lib;$ORIGIN")
  else()
    set(dir ${ZELORA_PROGRAM_DIR}/${subdir})
    set(rp "$ORIGIN/../lib;$ORIGIN")
  endif()
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${outname}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "${rp}")
  target_link_libraries(${target} PRIVATE zelbase zelora_warnings)
endfunction()

# zelora_module_exports(<target> [C <names...>] [CXX <patterns...>]): the only symbols the module exports: C
# names as they are, C++ ones as demangled patterns ("zelora::tts::IniWriter::*"). Each must also be marked
# for export in the source (ZELORA_API, or a public header's declarations).
function(zelora_module_exports target)
  cmake_parse_arguments(E "" "" "C;CXX" ${ARGN})
  set(script "{\n  global:\n")
  foreach(name ${E_C})
    string(APPEND script "    ${name};\n")
  endforeach()
  if(E_CXX)
    string(APPEND script "    extern \"C++\" {\n")
    foreach(pattern ${E_CXX})
      string(APPEND script "      ${pattern};\n")
    endforeach()
    string(APPEND script "    };\n")
  endif()
  string(APPEND script "  local: *;\n};\n")
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${file} CONTENT "${script}" @ONLY)
  target_link_options(${target} PRIVATE "LINKER:--version-script=${file}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${file})
endfunction()

# zelora_program(<target> <subdir> <output name> <sources...>): a program in the program folder.
function(zelora_program target subdir outname)
  add_executable(${target} ${ARGN})
  if(subdir STREQUAL ".")
    set(dir ${ZELORA_PROGRAM_DIR})
    set(rp "$ORIGIN/lib;$ORIGIN")
  else()
    set(dir ${ZELORA_PROGRAM_DIR}/${subdir})
    set(rp "$ORIGIN/../lib;$ORIGIN")
  endif()
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${outname}
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "${rp}")
  target_link_libraries(${target} PRIVATE zelbase zelora_warnings)
endfunction()

# zelora_test(<name> SOURCES <files...> LIBS <targets...> [OWN_RUNS]): a GoogleTest program run by CTest. Every
# test process runs in a fresh temporary station (see tests/support). With OWN_RUNS the caller adds the program's
# runs itself (add_test), for instance one for each of its tests that CTest may run beside the others.
function(zelora_test name)
  cmake_parse_arguments(T "OWN_RUNS" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${ZELORA_LIB_DIR};${ZELORA_PROGRAM_DIR}")
  target_link_libraries(${name} PRIVATE zelora_test_support ${T_LIBS} zelbase zelora_warnings)
  # Without the unit tests, a test program is built only when the runs of whole programs name it (below).
  if(NOT ZELORA_UNIT_TESTS)
    set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
  if(ZELORA_TEST_PCH_FROM)
    target_precompile_headers(${name} REUSE_FROM ${ZELORA_TEST_PCH_FROM})
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  if(NOT T_OWN_RUNS)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# zelora_test_folder(<area> LIBS <targets...>): one test program per *Test.cpp file of the current folder,
# named <area>_<file name without Test.cpp>.
function(zelora_test_folder area)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  foreach(f ${files})
    get_filename_component(n ${f} NAME_WE)
    string(REGEX REPLACE "Test$" "" n ${n})
    zelora_test(${area}_${n} SOURCES ${f} LIBS ${T_LIBS})
  endforeach()
endfunction()

# zelora_program_runs(TESTS <tests...> PROGRAMS <targets...>): the tests that run whole programs against each
# other (the hook library against the stand-ins, the reading program, the accessibility bridge, the page read and
# typed into, the browser program started and handed an address), and the test programs and helpers that only
# they use. The tests carry the label "programs": the checkers' round of scripts/test leaves them out (they pass
# in the first round, and under the checkers each part's own tests cover what they run), so a sanitizer tree
# leaves their programs out of its default build (build one by name to run it there), while a normal tree without
# the unit tests (ZELORA_UNIT_TESTS off) builds them as ever. Call it in the folder that
# adds the tests (a folder of helper programs only names its PROGRAMS).
function(zelora_program_runs)
  cmake_parse_arguments(R "" "" "TESTS;PROGRAMS" ${ARGN})
  if(R_TESTS)
    set_property(TEST ${R_TESTS} APPEND PROPERTY LABELS programs)
  endif()
  if(NOT R_PROGRAMS)
  elseif(ZELORA_SANITIZE OR ZELORA_FUZZ)
    set_target_properties(${R_PROGRAMS} PROPERTIES EXCLUDE_FROM_ALL ON)
  elseif(NOT ZELORA_UNIT_TESTS)
    set_target_properties(${R_PROGRAMS} PROPERTIES EXCLUDE_FROM_ALL OFF)
  endif()
endfunction()
