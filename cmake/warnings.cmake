# One place for the warning flags every target of the project uses.
function(vk_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
  if(VK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
