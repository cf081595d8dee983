# agendo_add_display_test(NAME name TIMEOUT seconds COMMAND command...): a test
# that runs on a virtual X display of its own and may start the web engine.
# The engine runs as root in CI, hence no sandbox and no GPU; under the
# sanitizers its own allocator frees with sizes AddressSanitizer doesn't expect,
# and it and the display libraries (some without frame pointers, so with stacks
# no suppression can match) keep memory to the end: no leak check there; the
# offscreen tests keep theirs.

# Not required: building and running the app needs no virtual display (scripts/run
# doesn't install it); without it these tests fail, naming XVFB_RUN-NOTFOUND.
find_program(XVFB_RUN xvfb-run)

# Each test looks for a free display from a number of its own: two that look
# from the same number at once may both take it, and one then loses its display.
function(agendo_add_display_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME;TIMEOUT" "COMMAND")
  get_property(display GLOBAL PROPERTY AGENDO_NEXT_DISPLAY)
  if(NOT display)
    set(display 100)
  endif()
  math(EXPR next "${display} + 1")
  set_property(GLOBAL PROPERTY AGENDO_NEXT_DISPLAY ${next})
  add_test(NAME ${ARG_NAME} COMMAND ${XVFB_RUN} -a -n ${display} ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT
    "QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu;AGENDO_SCOUTRY_KEYRING=off")
  if(AGENDO_SANITIZE)
    set_tests_properties(${ARG_NAME} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=path_list_append:new_delete_type_mismatch=0:detect_leaks=0")
  endif()
endfunction()
