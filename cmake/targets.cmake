# The kinds of target that the tree is made of.

# yvk_sanitize(TARGET) instruments TARGET in a build with YVK_SANITIZE, and with YVK_FUZZ also
# for libFuzzer's coverage.
function(yvk_sanitize target)
  if(YVK_SANITIZE)
    set(flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    if(YVK_FUZZ)
      list(APPEND flags -fsanitize=fuzzer-no-link)
    endif()
    target_compile_options(${target} PRIVATE ${flags})
    target_compile_definitions(${target} PRIVATE _GLIBCXX_ASSERTIONS)
    target_link_options(${target} PRIVATE ${flags})
  endif()
endfunction()

# yvk_library(NAME SOURCES file... [LINKS target...]) is one folder of src/.
function(yvk_library name)
  cmake_parse_arguments(arg "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${arg_LINKS})
  yvk_sanitize(${name})
endfunction()

# yvk_program(NAME SOURCES file... [LINKS target...]) is a program that ships. It is installed in
# /opt/yvk, where the host starts it.
function(yvk_program name)
  cmake_parse_arguments(arg "" "" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LINKS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  yvk_sanitize(${name})
  install(TARGETS ${name} RUNTIME DESTINATION /opt/yvk)
endfunction()
