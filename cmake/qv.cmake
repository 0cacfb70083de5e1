# Project-wide build settings and helpers.

option(QV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QV_TSAN "Build with ThreadSanitizer" OFF)

add_compile_options(-Wall -Wextra)
if(QV_SANITIZE AND QV_TSAN)
    message(FATAL_ERROR "QV_SANITIZE and QV_TSAN exclude each other")
endif()
if(QV_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
if(QV_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
endif()

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

# The stand-ins of the panel-only tools live in the source tree.
set(QV_STANDIN_DIR ${CMAKE_SOURCE_DIR}/platform/tools)

# qv_add_gtest(NAME <name> SOURCES <files...> LIBS <libs...> [LABELS <labels...>])
# One GoogleTest program registered with ctest; each test runs in its own temporary root.
function(qv_add_gtest)
    cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} qv_test_main)
    if("tsan" IN_LIST T_LABELS)
        add_dependencies(tsan_tests ${T_NAME})
    endif()
    set(props TIMEOUT 300)
    if(T_LABELS)
        list(APPEND props LABELS "${T_LABELS}")
    endif()
    gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

function(qv_add_format_targets)
    find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
    if(NOT CLANG_FORMAT)
        return()
    endif()
    file(GLOB_RECURSE QV_FORMAT_SOURCES CONFIGURE_DEPENDS
         ${CMAKE_SOURCE_DIR}/*.cpp ${CMAKE_SOURCE_DIR}/*.h ${CMAKE_SOURCE_DIR}/*.c)
    list(FILTER QV_FORMAT_SOURCES EXCLUDE REGEX "/build[^/]*/")
    list(FILTER QV_FORMAT_SOURCES EXCLUDE REGEX "/kernel/|/windows/")
    add_custom_target(format-check
        COMMAND ${CLANG_FORMAT} --dry-run --Werror ${QV_FORMAT_SOURCES}
        COMMENT "Checking formatting" VERBATIM)
    add_custom_target(format
        COMMAND ${CLANG_FORMAT} -i ${QV_FORMAT_SOURCES}
        COMMENT "Formatting sources" VERBATIM)
endfunction()

# qv_folder_library(<name> [LIBS <libs...>])
# The static library of one source folder: every .cpp/.c file in it. A folder
# that has only headers yet gives an interface library of the same name.
function(qv_folder_library name)
    cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    if(srcs)
        add_library(${name} STATIC ${srcs})
        target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${L_LIBS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${L_LIBS})
    endif()
endfunction()
