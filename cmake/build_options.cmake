# One place for the flags every target of the project is built with: warnings, and the
# hardening Debian gives its own programs, so that the libraries (every parser of packs, keys
# and imports) get them as well as the executables.
function(vk_set_options target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(VK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  target_compile_options(${target} PRIVATE -fstack-protector-strong)
  # Fortified calls need the optimiser, and the sanitizers check the same calls themselves.
  if(NOT VK_FUZZ AND NOT VK_SANITIZE)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endif()
endfunction()
