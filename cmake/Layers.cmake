# The program is built in layers, one static library and one folder each,
# from the bottom:
#
#   charset        the code page 437 table, UTF-8, the terminal's codeset
#   platform       descriptors, system calls, the crash-safe replace, paths,
#                  the clock, running commands, terminal modes, the printer
#   store          the schedule file's own rules: byte-26 end, append, line
#                  reader, instance lock, leftover temporaries, purge files
#   messages       the old runtime's words for a failure (fatal report, reelcmd)
#   model          the schedule record, the date values, showing times, record
#                  checks; uses no other layer
#   console        the cell model, presenter, terminal, key decoder, colours,
#                  escapes, signals, commands hosted on a pseudo-terminal
#                  (libvterm): a text-screen engine with nothing of this
#                  program's look
#   widgets        the screens' shared state, frames, get key and yes/no, the
#                  field editor
#   schedule       the entry form, purge, modify menu, movie month (screens)
#   report_writer  the schedule report itself (no screen)
#   report         the output screen
#   app            start-up, main menu, quit confirmation, the screen loop
#   interpreter    reelcmd's commands; shares only charset, messages, platform,
#                  store
#   interchange    iCalendar and XMLTV export, the XMLTV import
#   cli            reelregs SUBCOMMAND (no screen, no console code); links
#                  neither libical nor expat
#   interchange_program
#                  the work of export and import, done by the program
#                  reelregs-interchange that reelregs runs for them
#   plan           the recording plan, on the MIP solver CBC; uses no layer
#   plan_program   the work of plan, done by the program reelregs-plan that
#                  reelregs runs for it
#   programs       the main() of every program, each checked on its own
#                  (reel_program)
#
# CMakeLists.txt lists each layer with exactly the layers it includes.
#
# reel_layer(NAME [USES layer...] [LIBS library...]) makes the library
# reel_NAME from the .cpp files of the folder NAME/, linked to the layers it USES and nothing else. Every source and header of the
# layer may include only its own headers, the headers of the layers it USES
# and system headers, and it must include some header of every layer it USES.
# Both include forms count ("..." resolved against the including file's folder,
# then the project root; <...> when the project holds that file). The check
# (cmake/check_layer.cmake) runs when the project is configured and again
# whenever one of the layer's files changes, and fails naming the include that
# crosses a layer. The freestanding headers (below) are allowed everywhere.
#
# reel_program(NAME MAIN file USES layer... [LIBS library...]) makes the
# executable NAME from one main() of programs/, checked the same way against
# the layers it USES. reel_check_every_file_claimed() then fails when a source
# or header of the project belongs to no layer and no program.

set(REEL_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)
# The headers made in the build tree (cmake/*.h.in), included without a folder.
set(REEL_GENERATED_HEADERS version.h install_dirs.h)

# reel_freestanding(header...) names headers that every layer may include, as
# it includes the standard library's: each must include no project header
# (checked here, and again whenever it changes). They sit in the folder of the
# layer they belong with (charset/ascii.h). Declare them before any layer.
function(reel_freestanding)
  foreach(header ${ARGN})
    set(path ${CMAKE_SOURCE_DIR}/${header})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(STRINGS ${path} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    if(includes)
      message(FATAL_ERROR "${header} is freestanding and may include only standard headers: ${includes}")
    endif()
    set_property(GLOBAL APPEND PROPERTY REEL_FREESTANDING_HEADERS ${header})
  endforeach()
endfunction()

# reel_headers_of(out file...): the headers (.h) among the files, each as its
# path from the project root.
function(reel_headers_of out)
  set(headers "")
  foreach(file ${ARGN})
    if(file MATCHES "\\.h$")
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
      list(APPEND headers ${relative})
    endif()
  endforeach()
  set(${out} "${headers}" PARENT_SCOPE)
endfunction()

# Writes the list file of a checked unit (a layer or a program's main), checks
# it now, and returns in ${out_stamp} the stamp of the check that runs again at
# build time whenever one of its files changes.
function(reel_checked_unit name files uses out_stamp)
  reel_headers_of(own ${files})
  get_property(freestanding GLOBAL PROPERTY REEL_FREESTANDING_HEADERS)
  set(list_file ${CMAKE_BINARY_DIR}/layers/${name}.cmake)
  # What the check's messages call it: the layer, or the program.
  string(REGEX REPLACE "^program_(.*)" "the program \\1" label ${name})
  set(content "set(LAYER \"${label}\")\nset(FILES \"${files}\")\nset(OWN \"${own}\")\n")
  string(APPEND content "set(USES \"${uses}\")\nset(FREESTANDING \"${freestanding}\")\n")
  string(APPEND content "set(GENERATED \"${REEL_GENERATED_HEADERS}\")\n")
  foreach(used ${uses})
    get_property(defined GLOBAL PROPERTY REEL_LAYER_HEADERS_${used} SET)
    if(NOT defined)
      message(FATAL_ERROR "${name} uses ${used}, which is not defined (yet)")
    endif()
    get_property(used_headers GLOBAL PROPERTY REEL_LAYER_HEADERS_${used})
    string(APPEND content "set(HEADERS_${used} \"${used_headers}\")\n")
  endforeach()
  file(WRITE ${list_file}.new "${content}")
  file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)

  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.stamp)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DSTAMP=${stamp} -P ${REEL_LAYER_CHECK}
    RESULT_VARIABLE failed ERROR_VARIABLE message)
  if(failed)
    # The check's own report, without the place in the script and blank lines.
    string(REGEX REPLACE "^CMake Error at [^\n]*:\n *" "" message "${message}")
    string(REGEX REPLACE "\n[ \t]*(\n[ \t]*)+" "\n" message "${message}")
    string(STRIP "${message}" message)
    message(FATAL_ERROR "${message}")
  endif()
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DSTAMP=${stamp} -P ${REEL_LAYER_CHECK}
    DEPENDS ${files} ${list_file} ${REEL_LAYER_CHECK}
    COMMENT "Checking the includes of ${name}"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY REEL_CLAIMED_FILES ${files})
  set(${out_stamp} ${stamp} PARENT_SCOPE)
endfunction()

# reel_layer(NAME [USES layer...] [LIBS library...]): the library reel_NAME of
# the folder NAME/.
function(reel_layer name)
  cmake_parse_arguments(L "" "" "USES;LIBS" ${ARGN})
  file(GLOB files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp ${CMAKE_SOURCE_DIR}/${name}/*.h)
  list(SORT files)
  if(NOT files)
    message(FATAL_ERROR "layer ${name} has no folder ${name}/ with sources")
  endif()
  reel_headers_of(headers ${files})
  set_property(GLOBAL PROPERTY REEL_LAYER_HEADERS_${name} "${headers}")
  set_property(GLOBAL PROPERTY REEL_LAYER_USES_${name} "${L_USES}")
  reel_checked_unit(${name} "${files}" "${L_USES}" stamp)

  set(sources ${files})
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  add_library(reel_${name} STATIC ${sources} ${stamp})
  target_link_libraries(reel_${name} PUBLIC reel_options)
  foreach(used ${L_USES})
    target_link_libraries(reel_${name} PUBLIC reel_${used})
  endforeach()
  if(L_LIBS)
    target_link_libraries(reel_${name} PUBLIC ${L_LIBS})
  endif()
endfunction()

# reel_program(NAME MAIN file USES layer... [LIBS library...]): the executable
# NAME of one main() in programs/, linked to the layers it USES.
function(reel_program name)
  cmake_parse_arguments(P "" "MAIN" "USES;LIBS" ${ARGN})
  set(main ${CMAKE_SOURCE_DIR}/${P_MAIN})
  set_property(GLOBAL PROPERTY REEL_LAYER_USES_program_${name} "${P_USES}")
  reel_checked_unit(program_${name} "${main}" "${P_USES}" stamp)
  add_executable(${name} ${main} ${stamp})
  target_link_libraries(${name} PRIVATE reel_options)
  foreach(used ${P_USES})
    target_link_libraries(${name} PRIVATE reel_${used})
  endforeach()
  if(P_LIBS)
    target_link_libraries(${name} PRIVATE ${P_LIBS})
  endif()
endfunction()

# Fails when a source or header of the project's own folders belongs to no
# layer and no program: nothing escapes the check. The tests, the fuzz
# targets and the benchmarks are no part of the programs.
function(reel_check_every_file_claimed)
  file(GLOB candidates CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/*.cpp ${CMAKE_SOURCE_DIR}/*/*.h)
  get_property(claimed GLOBAL PROPERTY REEL_CLAIMED_FILES)
  set(loose "")
  foreach(file ${candidates})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
    if(relative MATCHES "^(tests|fuzz|bench|build[^/]*|\\.[^/]*)/")
      continue()
    endif()
    if(NOT file IN_LIST claimed)
      string(APPEND loose "\n  ${relative}")
    endif()
  endforeach()
  if(loose)
    message(FATAL_ERROR "these files belong to no layer and no program:${loose}")
  endif()
endfunction()

# reel_never_uses(NAME layer... | NOTHING) fails the configuration when layer
# NAME (or the program X as program_X) uses one of the layers named, directly
# or through the layers it uses;
# with NOTHING, when it uses any layer at all. For the rules the graph must
# keep: the domain stands alone, the command-line tools reach no console.
function(reel_never_uses name)
  set(reached "")
  get_property(pending GLOBAL PROPERTY REEL_LAYER_USES_${name})
  while(pending)
    list(POP_FRONT pending layer)
    if(NOT layer IN_LIST reached)
      list(APPEND reached ${layer})
      get_property(more GLOBAL PROPERTY REEL_LAYER_USES_${layer})
      list(APPEND pending ${more})
    endif()
  endwhile()
  if(ARGN STREQUAL "NOTHING")
    if(reached)
      message(FATAL_ERROR "layer ${name} must use no other layer; it uses ${reached}")
    endif()
    return()
  endif()
  foreach(forbidden ${ARGN})
    if(forbidden IN_LIST reached)
      message(FATAL_ERROR "layer ${name} must not use ${forbidden}; it reaches: ${reached}")
    endif()
  endforeach()
endfunction()
