# The folder the executable is built in; the program's libraries that load on first use are built
# beside it, where the program looks for them first (tests add it to their library paths).
set(ZOR_PROGRAM_DIR ${PROJECT_BINARY_DIR}/src/app)

# zor_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [NO_OFFSCREEN])
# One Qt Test executable per subject, registered with CTest, headless, with the fixture folder as a define.
function(zor_add_test name)
    cmake_parse_arguments(ARG "NO_OFFSCREEN" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
    target_compile_definitions(${name} PRIVATE
        TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
        TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
        ZOR_PROGRAM_DIR="${ZOR_PROGRAM_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # Each test has its own state folder, so that no journal or recovery copy reaches the real one.
    set(env "XDG_STATE_HOME=${CMAKE_CURRENT_BINARY_DIR}/${name}.state")
    if(NOT ARG_NO_OFFSCREEN)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
endfunction()

# zor_add_subsystem(<target> <dependencies...> [EXCLUDE <files...>])
# A subsystem is every source file of its folder, as one static library; EXCLUDE leaves out the
# files of the folder's program libraries (zor_add_program_library). Headers of another folder are
# included by their folder's name ("script/ScriptReader.h"); only src/ is on the include path.
function(zor_add_subsystem name)
    cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(file IN LISTS ARG_EXCLUDE)
        list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
        list(REMOVE_ITEM headers ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
    if(sources)
        add_library(${name} STATIC ${sources} ${headers})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} PUBLIC ${ARG_UNPARSED_ARGUMENTS})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_UNPARSED_ARGUMENTS})
    endif()
endfunction()

# zor_add_program_library(<name> <sources...> LIBS <targets...>)
# A library of the program that it loads on first use (ProgramLibraryInstance), built as
# lib<name>.so beside the executable. What it links statically stays inside it, so its copies of
# our classes never meet the program's.
function(zor_add_program_library name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    add_library(${name} MODULE ${ARG_UNPARSED_ARGUMENTS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZOR_PROGRAM_DIR}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    if(NOT WIN32)
        target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL)
    endif()
    set_property(GLOBAL APPEND PROPERTY ZOR_PROGRAM_LIBRARIES ${name})
endfunction()

# zor_forbid_link(<target> <forbidden>)
# Fails the configuration when <forbidden> is among what <target> links, directly or through any
# library it links: a library meant to run without a display (the check on the command line)
# stays so when someone adds a dependency.
function(zor_forbid_link target forbidden)
    set(seen "")
    set(pending ${target})
    while(pending)
        list(POP_FRONT pending current)
        if(current IN_LIST seen OR NOT TARGET ${current})
            continue()
        endif()
        list(APPEND seen ${current})
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            list(APPEND pending ${aliased})
        endif()
        get_target_property(linked ${current} INTERFACE_LINK_LIBRARIES)
        foreach(item IN LISTS linked)
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
            if(item STREQUAL forbidden)
                message(FATAL_ERROR "${target} links ${forbidden} (through ${current})")
            endif()
            list(APPEND pending ${item})
        endforeach()
    endwhile()
endfunction()
