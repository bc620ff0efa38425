# The manifest and version information of a shipped Windows program.
#
#   zub_program_resources(target DESCRIPTION text [ICON file.ico])
#
# adds a resource script to target holding an application manifest
# (requireAdministrator, the Windows versions it was tested for) and a version
# resource whose file description is text; ICON adds the icon Explorer shows.
# Every program given resources here is read back by program_resources_tests.
set(ZUB_RESOURCE_TEMPLATES ${CMAKE_CURRENT_LIST_DIR}/resources)

function(zub_program_resources target)
  cmake_parse_arguments(ARG "" "DESCRIPTION;ICON" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "zub_program_resources(${target}): DESCRIPTION is required")
  endif()
  enable_language(RC)
  get_target_property(fileName ${target} OUTPUT_NAME)
  if(NOT fileName)
    set(fileName ${target})
  endif()
  set(ZUB_RES_NAME ${fileName})
  set(ZUB_RES_FILE_NAME ${fileName}.exe)
  set(ZUB_RES_DESCRIPTION ${ARG_DESCRIPTION})
  set(ZUB_RES_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
  set(ZUB_RES_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ZUB_RES_ARCH amd64)
  else()
    set(ZUB_RES_ARCH x86)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(ZUB_RES_MANIFEST ${dir}/${fileName}.exe.manifest)
  set(ZUB_RES_ICON_LINE "")
  if(ARG_ICON)
    set(ZUB_RES_ICON_LINE "1 ICON \"${ARG_ICON}\"")
  endif()
  configure_file(${ZUB_RESOURCE_TEMPLATES}/program.manifest.in ${ZUB_RES_MANIFEST} @ONLY)
  configure_file(${ZUB_RESOURCE_TEMPLATES}/program.rc.in ${dir}/program.rc @ONLY)
  target_sources(${target} PRIVATE ${dir}/program.rc)
  set_property(SOURCE ${dir}/program.rc APPEND PROPERTY OBJECT_DEPENDS ${ZUB_RES_MANIFEST} ${ARG_ICON})
  set_property(GLOBAL APPEND PROPERTY ZUB_RESOURCED_PROGRAMS "${target}|${ARG_DESCRIPTION}")
endfunction()

# Hands test the list of every program given resources, as the generated
# header program_resources_list.h (one {path, description, file name} per
# program). The list is known once every directory is read, so it is
# written then.
function(zub_program_resources_list test)
  set(dir ${CMAKE_BINARY_DIR}/program_resources_list)
  target_include_directories(${test} PRIVATE ${dir})
  target_compile_definitions(${test} PRIVATE
    ZUB_VERSION="${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0"
    ZUB_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} ZUB_VERSION_MINOR=${PROJECT_VERSION_MINOR})
  target_link_libraries(${test} PRIVATE version)
  # A deferred call reads its arguments when it runs: they are put in as text now.
  cmake_language(EVAL CODE
    "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL zub_write_program_resources_list [[${test}]] [[${dir}]])")
endfunction()

function(zub_write_program_resources_list test dir)
  get_property(programs GLOBAL PROPERTY ZUB_RESOURCED_PROGRAMS)
  set(content "")
  foreach(entry IN LISTS programs)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 target)
    list(GET parts 1 description)
    string(APPEND content "{\"Z:$<TARGET_FILE:${target}>\", \"${description}\", \"$<TARGET_FILE_NAME:${target}>\"},\n")
    add_dependencies(${test} ${target})
  endforeach()
  file(GENERATE OUTPUT ${dir}/program_resources_list.h CONTENT "${content}")
endfunction()
