# Project-wide build settings and helpers.

# compiler cache, where the machine has one
find_program(QV_CCACHE ccache)
if(QV_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_C_COMPILER_LAUNCHER ${QV_CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${QV_CCACHE})
endif()

option(QV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QV_TSAN "Build with ThreadSanitizer" OFF)
option(QV_FUZZ "The fuzz sub-build: clang, libFuzzer, only the fuzz targets" OFF)
# warnings fail the sanitizer builds that CI runs
if(QV_SANITIZE OR QV_TSAN OR QV_FUZZ)
    set(werror_default ON)
else()
    set(werror_default OFF)
endif()
option(QV_WERROR "Treat warnings as errors" ${werror_default})

add_compile_options(-Wall -Wextra -Wshadow)
if(QV_WERROR)
    add_compile_options(-Werror)
endif()
if((QV_SANITIZE AND QV_TSAN) OR (QV_FUZZ AND (QV_SANITIZE OR QV_TSAN)))
    message(FATAL_ERROR "QV_SANITIZE, QV_TSAN and QV_FUZZ exclude each other")
endif()
if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QV_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()
if(QV_FUZZ)
    add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    add_custom_target(fuzz_targets)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# The stand-ins of the panel-only tools live in the source tree.
set(QV_STANDIN_DIR ${CMAKE_SOURCE_DIR}/platform/tools)

# qv_add_gtest(NAME <name> SOURCES <files...> LIBS <libs...> [LABELS <labels...>] [TIMEOUT <s>])
# One GoogleTest program registered with ctest; each test runs in its own temporary root.
# Each test may take 300 s unless TIMEOUT says otherwise.
function(qv_add_gtest)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qv_test_main)
    if("tsan" IN_LIST T_LABELS)
        add_dependencies(tsan_tests ${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(props TIMEOUT ${T_TIMEOUT})
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# qv_add_fuzz_build()
# The fuzz targets are built by a sub-build of this same tree with clang
# (QV_FUZZ), part of the main build; the main build's ctest runs them.
function(qv_add_fuzz_build)
    find_program(QV_CLANG NAMES clang clang-14)
    find_program(QV_CLANGXX NAMES clang++ clang++-14)
    if(QV_FUZZ OR QV_TSAN OR NOT QV_CLANG OR NOT QV_CLANGXX)
        return()
    endif()
    # make shares its job slots with the sub-build; other generators get a few jobs of their own
    if(CMAKE_GENERATOR MATCHES "Make")
        set(build $(MAKE) fuzz_targets)
    else()
        set(QV_FUZZ_JOBS 4 CACHE STRING "Parallel jobs of the fuzz sub-build")
        set(build ${CMAKE_COMMAND} --build <BINARY_DIR> --target fuzz_targets -j ${QV_FUZZ_JOBS})
    endif()
    include(ExternalProject)
    ExternalProject_Add(qv_fuzz_build
        SOURCE_DIR ${CMAKE_SOURCE_DIR}
        BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
        CMAKE_ARGS -DCMAKE_C_COMPILER=${QV_CLANG} -DCMAKE_CXX_COMPILER=${QV_CLANGXX}
                   -DCMAKE_BUILD_TYPE=Debug -DQV_FUZZ=ON -DQV_WERROR=${QV_WERROR}
        BUILD_COMMAND ${build}
        INSTALL_COMMAND ""
        BUILD_ALWAYS ON)
    set(QV_FUZZ_DIR ${CMAKE_BINARY_DIR}/fuzz PARENT_SCOPE)
endfunction()

# qv_add_fuzz(NAME <name> TEST <ctest name> SOURCES <files...> LIBS <libs...> RUNS <n>
#             [ARGS <libFuzzer flags...>])
# In the fuzz sub-build: a libFuzzer program over the libraries' own builds.
# In the main build: ctest runs its kept inputs (fuzz/regress/<name>/) as
# <ctest name>.KeptInputs and a short fuzzing run with a fixed seed that
# starts from them as <ctest name>.ShortRun, both with the extra ARGS.
function(qv_add_fuzz)
    cmake_parse_arguments(F "" "NAME;TEST;RUNS" "SOURCES;LIBS;ARGS" ${ARGN})
    if(QV_FUZZ)
        add_executable(${F_NAME} ${F_SOURCES})
        target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
        target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzz_targets ${F_NAME})
        return()
    endif()
    if(NOT QV_FUZZ_DIR)
        return()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(bin ${QV_FUZZ_DIR}/${rel}/${F_NAME})
    set(kept ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regress/${F_NAME})
    file(GLOB regress CONFIGURE_DEPENDS ${kept}/*)
    if(regress)
        add_test(NAME ${F_TEST}.KeptInputs COMMAND ${bin} ${F_ARGS} ${regress})
    endif()
    # new inputs go to the build tree only
    set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-corpus)
    file(MAKE_DIRECTORY ${corpus})
    add_test(NAME ${F_TEST}.ShortRun
        COMMAND ${bin} -seed=1 -runs=${F_RUNS} -max_len=4096 -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-
                ${F_ARGS} ${corpus} ${kept})
    set_tests_properties(${F_TEST}.ShortRun PROPERTIES TIMEOUT 300 LABELS fuzz)
endfunction()

function(qv_add_format_targets)
    find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
    if(NOT CLANG_FORMAT)
        return()
    endif()
    file(GLOB_RECURSE QV_FORMAT_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/*.h ${CMAKE_SOURCE_DIR}/*.c)
    list(FILTER QV_FORMAT_SOURCES EXCLUDE REGEX "/build[^/]*/")
    list(FILTER QV_FORMAT_SOURCES EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/(kernel|windows)/")
    add_custom_target(format-check
        COMMAND ${CLANG_FORMAT} --dry-run --Werror ${QV_FORMAT_SOURCES}
        COMMENT "Checking formatting" VERBATIM)
    add_custom_target(format
        COMMAND ${CLANG_FORMAT} -i ${QV_FORMAT_SOURCES}
        COMMENT "Formatting sources" VERBATIM)
endfunction()

# qv_export_paths(<target> <path>...)
# What the users of a library may include: an include root in the build tree
# that holds a link to each path (a source folder, or single headers), so a
# target sees the headers of the libraries it links and no others.
function(qv_export_paths target)
    set(inc ${CMAKE_BINARY_DIR}/include/${target})
    foreach(p IN LISTS ARGN)
        get_filename_component(parent ${inc}/${p} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(REMOVE ${inc}/${p})
        file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${p} ${inc}/${p} SYMBOLIC)
    endforeach()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${target} INTERFACE ${inc})
    else()
        target_include_directories(${target} PUBLIC ${inc})
    endif()
endfunction()

# qv_folder_library(<name> [LIBS <libs...>] [PUBLIC_LIBS <libs...>] [SOURCES <files...>]
#                   [EXPORTS <paths...>])
# The static library of one source folder: every .cpp/.c file in it and the
# extra SOURCES. It exports its folder and the extra EXPORTS (paths from the
# top of the tree). LIBS are what its sources include, linked without
# passing their headers on; PUBLIC_LIBS are what its own headers include.
# A folder that has only headers yet gives an interface library.
function(qv_folder_library name)
    cmake_parse_arguments(L "" "" "LIBS;PUBLIC_LIBS;SOURCES;EXPORTS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    list(APPEND srcs ${L_SOURCES})
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_link_libraries(${name} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_link_libraries(${name} INTERFACE ${L_PUBLIC_LIBS} ${L_LIBS})
    endif()
    qv_export_paths(${name} ${folder} ${L_EXPORTS})
endfunction()

# qv_registering_library(<name> [LIBS ...] [PUBLIC_LIBS ...])
# The library of a folder whose classes register themselves with the class
# factory during static initialisation. Nothing names those classes, so a
# plain static library would lose them at link time: <name> links the
# folder's objects whole (its static library, made as qv_folder_library
# makes one, is <name>_objects).
function(qv_registering_library name)
    cmake_parse_arguments(L "" "" "LIBS;PUBLIC_LIBS" ${ARGN})
    qv_folder_library(${name}_objects LIBS ${L_LIBS} PUBLIC_LIBS ${L_PUBLIC_LIBS})
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objects>")
endfunction()

# qv_add_programs_target(<folders...>)
# qv_programs: everything the default build makes in the folders but the
# tests (the programs, the benchmarks, the staged kit), for a tree that
# builds its tests only when they are run.
function(qv_add_programs_target)
    add_custom_target(qv_programs)
    foreach(dir IN LISTS ARGN)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
            qv_programs_of(${CMAKE_CURRENT_SOURCE_DIR}/${dir})
        endif()
    endforeach()
endfunction()

function(qv_programs_of dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t IN LISTS targets)
        get_target_property(type ${t} TYPE)
        get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
        if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT excluded)
            add_dependencies(qv_programs ${t})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        qv_programs_of(${sub})
    endforeach()
endfunction()
