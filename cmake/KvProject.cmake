# Compiler settings, third-party headers and the helpers that every folder's CMakeLists uses.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

find_program(KV_CCACHE ccache)
if(KV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${KV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${KV_CCACHE})
endif()

set(KV_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${KV_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${KV_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

if(KV_WINDOWS)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
  # One shared C++ runtime for every DLL, so that objects and exceptions cross their boundaries.
  set(KV_RUNTIME_DLLS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  file(MAKE_DIRECTORY ${KV_BIN_DIR})
  foreach(dll ${KV_RUNTIME_DLLS})
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(COPY ${path} DESTINATION ${KV_BIN_DIR})
  endforeach()
else()
  set(KV_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${KV_SANITIZE})
  add_link_options(${KV_SANITIZE})
  find_program(KV_MOLD mold)
  if(KV_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()

# Header-only packages: the cross compiler does not look into /usr/include, so copies go into the build tree.
set(KV_THIRDPARTY_INCLUDE ${CMAKE_BINARY_DIR}/thirdparty/include)
foreach(dir stb nlohmann CLI)
  if(EXISTS /usr/include/${dir} AND NOT EXISTS ${KV_THIRDPARTY_INCLUDE}/${dir})
    file(COPY /usr/include/${dir} DESTINATION ${KV_THIRDPARTY_INCLUDE})
  endif()
endforeach()
add_library(kv_thirdparty INTERFACE)
target_include_directories(kv_thirdparty SYSTEM INTERFACE ${KV_THIRDPARTY_INCLUDE})

# Fonts travel with the binaries: real Windows has no /usr.
set(KV_FONT_DIR ${KV_BIN_DIR}/fonts)
file(MAKE_DIRECTORY ${KV_FONT_DIR})
foreach(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
             /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf)
  if(EXISTS ${font})
    file(COPY ${font} DESTINATION ${KV_FONT_DIR})
  endif()
endforeach()
if(EXISTS /usr/share/hershey-fonts)
  file(GLOB hershey /usr/share/hershey-fonts/*.jhf)
  file(COPY ${hershey} DESTINATION ${KV_FONT_DIR})
endif()

# Include roots: platform/ holds the stand-in libraries (each gets its own root, see kv_platform_library), src/ the
# module's own headers, include/ the host face.
set(KV_PLATFORM_INCLUDE ${CMAKE_SOURCE_DIR}/platform)
set(KV_SRC_INCLUDE ${CMAKE_SOURCE_DIR}/src)
set(KV_PUBLIC_INCLUDE ${CMAKE_SOURCE_DIR}/include)

# kv_sources(TARGET [PORTABLE files...] [WINDOWS files...] [NATIVE files...]): collects a folder's sources for TARGET;
# the portable files build on both legs, the Windows files on the Windows leg only, and the native files on the native
# leg only (the stand-ins of Windows files, so that code differing per leg lives in per-leg files). The target itself is made afterwards by
# kv_platform_library or kv_module_library in the parent folder, from everything its sub-folders collected.
function(kv_sources target)
  cmake_parse_arguments(ARG "" "" "PORTABLE;WINDOWS;NATIVE" ${ARGN})
  set(files ${ARG_PORTABLE})
  if(KV_WINDOWS)
    list(APPEND files ${ARG_WINDOWS})
  else()
    list(APPEND files ${ARG_NATIVE})
  endif()
  foreach(file ${files})
    get_filename_component(path ${file} ABSOLUTE)
    set_property(GLOBAL APPEND PROPERTY KV_SOURCES_${target} ${path})
  endforeach()
endfunction()

function(kv_collected_sources target out)
  get_property(files GLOBAL PROPERTY KV_SOURCES_${target})
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# A stand-in platform library: on Windows a DLL that exports everything (its callers import without annotations);
# natively a static library of its portable part.
# Each library has an include root of its own, holding only its folder, so that "kvbase/..." resolves for everything
# that links kvbase and "kvdb/..." only for what links kvdb: kvbase cannot include kvdb by accident. The roots are links
# in the build tree to the folders under platform/.
function(kv_platform_library name)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  if(NOT EXISTS ${root}/${name})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${KV_PLATFORM_INCLUDE}/${name} ${root}/${name} SYMBOLIC)
  endif()
  kv_collected_sources(${name} files)
  if(NOT files)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${root})
    return()
  endif()
  if(KV_WINDOWS)
    add_library(${name} SHARED ${files})
    set_target_properties(${name} PROPERTIES PREFIX "" IMPORT_PREFIX "lib")
    target_link_options(${name} PRIVATE -Wl,--export-all-symbols)
  else()
    add_library(${name} STATIC ${files})
  endif()
  target_include_directories(${name} PUBLIC ${root})
endfunction()

enable_testing()
set(KV_TEST_TIMEOUT 120)

# kv_test(NAME SOURCES files... [LIBS libs...] [WINDOWS_ONLY]): one test executable, one ctest entry.
function(kv_test name)
  cmake_parse_arguments(ARG "WINDOWS_ONLY" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(ARG_WINDOWS_ONLY AND NOT KV_WINDOWS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE kv_test_main GTest::gmock ${ARG_LIBS})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT ${KV_TEST_TIMEOUT})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${KV_BIN_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
endfunction()

# Adds every immediate sub-folder that has a CMakeLists.txt, so that a new folder needs no edit of its parent.
macro(kv_add_subfolders)
  file(GLOB kv_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT kv_children)
  foreach(kv_child ${kv_children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${kv_child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${kv_child}/CMakeLists.txt)
      add_subdirectory(${kv_child})
    endif()
  endforeach()
endmacro()

# Links a library that may still be an empty interface target (no sources yet) to others.
function(kv_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
  endif()
endfunction()
