# agendo_add_display_test(NAME name TIMEOUT seconds COMMAND command...): a test
# that runs on a virtual X display of its own and may start the web engine.
# The engine runs as root in CI, hence no sandbox and no GPU; under the
# sanitizers its own allocator frees with sizes AddressSanitizer doesn't expect,
# and it and the display libraries (some without frame pointers, so with stacks
# no suppression can match) keep memory to the end: no leak check there; the
# offscreen tests keep theirs.

# No session bus: with a display and none named, the D-Bus library forks to
# start one, and a child forked while another thread holds the sanitizer's
# allocator lock spins forever, with the test waiting on it.

# Not required: building and running the app needs no virtual display (scripts/run
# doesn't install it); without Xvfb these tests fail, saying the server gave no display.

# The server of each test takes a free display number itself (see the script), as
# numbers chosen by the tests could be taken at once by two of them, or by another
# program's display, and one test would then lose its display.
function(agendo_add_display_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME;TIMEOUT" "COMMAND")
  add_test(NAME ${ARG_NAME} COMMAND ${CMAKE_SOURCE_DIR}/scripts/on-virtual-display ${ARG_COMMAND})
  set(environment QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu AGENDO_SCOUTRY_KEYRING=off
    DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/agendo-no-session-bus)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${environment}")
  if(AGENDO_SANITIZE)
    set_tests_properties(${ARG_NAME} PROPERTIES
      ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=path_list_append:new_delete_type_mismatch=0:detect_leaks=0")
  endif()
endfunction()
