# vimbra_embed_resources(<target> [BITMAP <id> <file>]... [BITMAP2X <id> <file>]...
#                        [ICON <id> <file>]...)
# Compiles the files' bytes into <target> and registers them as raw resources of the platform
# layer at start-up (FindResourceA, LoadBitmapA, LoadIconA find them by id). <target> should be
# an executable or an OBJECT library, so that the registration is not dropped by the linker.
set(VIMBRA_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedResources.cmake)
function(vimbra_embed_resources target)
  set(args ${ARGN})
  set(entries "")
  set(files "")
  list(LENGTH args n)
  set(i 0)
  while(i LESS n)
    list(GET args ${i} kind)
    math(EXPR i1 "${i} + 1")
    math(EXPR i2 "${i} + 2")
    list(GET args ${i1} id)
    list(GET args ${i2} file)
    get_filename_component(file ${file} ABSOLUTE)
    if(kind STREQUAL "BITMAP")
      set(type 2)
    elseif(kind STREQUAL "BITMAP2X")
      set(type 4098) # VP_RT_BITMAP_2X: the bitmap of that id at twice the resolution
    elseif(kind STREQUAL "ICON")
      set(type 3)
    else()
      message(FATAL_ERROR
        "vimbra_embed_resources: unknown kind ${kind} (BITMAP, BITMAP2X or ICON)")
    endif()
    list(APPEND entries "${type}:${id}:${file}")
    list(APPEND files ${file})
    math(EXPR i "${i} + 3")
  endwhile()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  string(REPLACE ";" "|" entries_arg "${entries}")
  # Written while configuring, not by a build step: a build step of <target> would wait for
  # every library <target> links to, and hold back all of <target>'s objects until the layer is
  # linked. A changed file configures again; the source is rewritten only when its text changes.
  execute_process(COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DENTRIES=${entries_arg} -DNAME=${target}
                          -P ${VIMBRA_EMBED_SCRIPT}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "vimbra_embed_resources: could not write ${out}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files} ${VIMBRA_EMBED_SCRIPT})
  target_sources(${target} PRIVATE ${out})
  target_link_libraries(${target} PRIVATE vimbra-platform)
endfunction()
