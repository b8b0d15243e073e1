# The shell completions of reelregs and reelcmd, written at build time from its option
# tables by reel_completions (programs/completions_main.cpp) into
# ${CMAKE_BINARY_DIR}/completions, and installed where each shell looks:
#   bash  bash-completion's completionsdir (pkg-config), under this prefix;
#         else DATADIR/bash-completion/completions
#   zsh   DATADIR/zsh/vendor-completions for the prefix /usr (Debian's place
#         for packages), DATADIR/zsh/site-functions for any other
#   fish  DATADIR/fish/vendor_completions.d
# Each place can be set with REEL_BASH_COMPLETION_DIR, REEL_ZSH_COMPLETION_DIR
# and REEL_FISH_COMPLETION_DIR.

reel_program(reel_completions MAIN programs/completions_main.cpp USES cli)

set(REEL_COMPLETIONS "")
foreach(program reelregs reelcmd)
  list(APPEND REEL_COMPLETIONS ${CMAKE_BINARY_DIR}/completions/${program}
       ${CMAKE_BINARY_DIR}/completions/_${program} ${CMAKE_BINARY_DIR}/completions/${program}.fish)
endforeach()
add_custom_command(
  OUTPUT ${REEL_COMPLETIONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/completions
  COMMAND reel_completions ${CMAKE_BINARY_DIR}/completions
  DEPENDS reel_completions
  COMMENT "Writing the shell completions of reelregs and reelcmd")
add_custom_target(reel_completion_scripts ALL DEPENDS ${REEL_COMPLETIONS})

if(NOT DEFINED REEL_BASH_COMPLETION_DIR)
  set(dir "")
  find_program(REEL_PKG_CONFIG pkg-config)
  if(REEL_PKG_CONFIG)
    execute_process(
      COMMAND ${REEL_PKG_CONFIG} --define-variable=prefix=${CMAKE_INSTALL_PREFIX}
              --define-variable=datadir=${CMAKE_INSTALL_FULL_DATADIR}
              --variable=completionsdir bash-completion
      OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
    if(failed)
      set(dir "")
    endif()
  endif()
  # Relative to the prefix, so that `cmake --install --prefix` moves it too.
  string(FIND "${dir}" "${CMAKE_INSTALL_PREFIX}/" at)
  if(at EQUAL 0)
    string(LENGTH "${CMAKE_INSTALL_PREFIX}/" length)
    string(SUBSTRING "${dir}" ${length} -1 dir)
  endif()
  if(dir STREQUAL "")
    set(dir ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
  endif()
  set(REEL_BASH_COMPLETION_DIR ${dir} CACHE PATH "Where bash-completion looks for completions")
endif()
set(REEL_ZSH_COMPLETION_DIR "" CACHE PATH
    "Where zsh looks for completion functions (empty: chosen by the prefix at install time)")
set(REEL_FISH_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
    CACHE PATH "Where fish looks for completions of installed programs")

install(FILES ${CMAKE_BINARY_DIR}/completions/reelregs ${CMAKE_BINARY_DIR}/completions/reelcmd
        DESTINATION ${REEL_BASH_COMPLETION_DIR})
if(REEL_ZSH_COMPLETION_DIR)
  install(FILES ${CMAKE_BINARY_DIR}/completions/_reelregs ${CMAKE_BINARY_DIR}/completions/_reelcmd
          DESTINATION ${REEL_ZSH_COMPLETION_DIR})
else()
  # The prefix of the install itself (cpack installs with the prefix /usr).
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(reel_zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions\")
    else()
      set(reel_zsh_dir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/site-functions\")
    endif()
    file(INSTALL DESTINATION \"\${reel_zsh_dir}\" TYPE FILE
         FILES \"${CMAKE_BINARY_DIR}/completions/_reelregs\"
               \"${CMAKE_BINARY_DIR}/completions/_reelcmd\")")
endif()
install(FILES ${CMAKE_BINARY_DIR}/completions/reelregs.fish ${CMAKE_BINARY_DIR}/completions/reelcmd.fish
        DESTINATION ${REEL_FISH_COMPLETION_DIR})
