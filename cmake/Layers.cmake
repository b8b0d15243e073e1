# The program is built in layers, one static library each, from the bottom:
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
#   interchange_commands
#                  the work of export and import, the program
#                  reelregs-interchange that reelregs runs for them
#   plan           the recording plan, on the MIP solver CBC; uses no layer
#   plan_commands  the work of plan, the program reelregs-plan that reelregs
#                  runs for it
#
# CMakeLists.txt lists each layer with the layers it uses.
#
# reel_layer(NAME DIRS dir... | FILES file...  [EXCLUDE name...]
#            [USES layer...] [LIBS library...])
# makes the library reel_NAME from the .cpp files of DIRS (or the FILES given),
# linked to the layers it USES and nothing else. Every source and header of the
# layer may include only its own headers, the headers of the layers it USES
# and system headers: a check runs before the layer compiles, again whenever
# one of its files changes, and fails the build naming the include that
# crosses a layer. The freestanding headers (below) are allowed everywhere.

set(REEL_LAYER_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layer.cmake)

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

function(reel_layer name)
  cmake_parse_arguments(L "" "" "DIRS;FILES;EXCLUDE;USES;LIBS" ${ARGN})
  set(files "")
  foreach(dir ${L_DIRS})
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.h)
    list(APPEND files ${found})
  endforeach()
  foreach(file ${L_FILES})
    list(APPEND files ${CMAKE_SOURCE_DIR}/${file})
  endforeach()
  foreach(excluded ${L_EXCLUDE})
    list(FILTER files EXCLUDE REGEX "/${excluded}$")
  endforeach()
  list(SORT files)

  # Headers this layer may include: its own and those of the layers it uses.
  set(headers "")
  foreach(file ${files})
    if(file MATCHES "\\.h$")
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
      list(APPEND headers ${relative})
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY REEL_LAYER_HEADERS_${name} "${headers}")
  get_property(freestanding GLOBAL PROPERTY REEL_FREESTANDING_HEADERS)
  set(allowed ${headers} ${freestanding})
  foreach(used ${L_USES})
    get_property(used_headers GLOBAL PROPERTY REEL_LAYER_HEADERS_${used} SET)
    if(NOT used_headers)
      message(FATAL_ERROR "layer ${name} uses ${used}, which is not defined (yet)")
    endif()
    get_property(used_headers GLOBAL PROPERTY REEL_LAYER_HEADERS_${used})
    list(APPEND allowed ${used_headers})
  endforeach()

  set_property(GLOBAL PROPERTY REEL_LAYER_USES_${name} "${L_USES}")

  set(list_file ${CMAKE_BINARY_DIR}/layers/${name}.cmake)
  file(WRITE ${list_file}.new "set(LAYER ${name})\nset(FILES \"${files}\")\nset(ALLOWED \"${allowed}\")\n")
  file(COPY_FILE ${list_file}.new ${list_file} ONLY_IF_DIFFERENT)
  set(stamp ${CMAKE_BINARY_DIR}/layers/${name}.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLIST_FILE=${list_file} -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
            -DSTAMP=${stamp} -P ${REEL_LAYER_CHECK}
    DEPENDS ${files} ${list_file} ${REEL_LAYER_CHECK}
    COMMENT "Checking the includes of layer ${name}"
    VERBATIM)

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

# reel_never_uses(NAME layer... | NOTHING) fails the configuration when layer
# NAME uses one of the layers named, directly or through the layers it uses;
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
