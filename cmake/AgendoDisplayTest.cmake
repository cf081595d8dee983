# Tests that open windows and may start the web engine, each run on a virtual X display of its
# own through cmake/run-display-test. Without Xvfb they fail, saying the server gave no display:
# building and running the app need none (scripts/run doesn't install it).
#
# Under the sanitizers the engine's own allocator frees with sizes AddressSanitizer doesn't
# expect, and it and the display libraries (some without frame pointers, so with stacks no
# suppression can match) keep memory to the end: no leak check there; the offscreen tests keep
# theirs.
set(AGENDO_DISPLAY_TEST_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/run-display-test)
if(AGENDO_SANITIZE)
  set(agendo_display_test_sanitizer_options
    ENVIRONMENT_MODIFICATION "ASAN_OPTIONS=path_list_append:new_delete_type_mismatch=0:detect_leaks=0")
endif()

# agendo_add_display_test(NAME name TIMEOUT seconds COMMAND command...): one command as one test.
function(agendo_add_display_test)
  cmake_parse_arguments(PARSE_ARGV 0 ARG "" "NAME;TIMEOUT" "COMMAND")
  add_test(NAME ${ARG_NAME} COMMAND ${AGENDO_DISPLAY_TEST_LAUNCHER} ${ARG_COMMAND})
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${agendo_display_test_sanitizer_options})
endfunction()

# agendo_add_display_gtests(target TIMEOUT seconds): every test of a GoogleTest program as a test
# of its own, named target.Suite.Test, in a process of its own with its own time limit. A limit
# for the whole program would have to cover all of its tests on however busy a machine; one per
# test still ends a test that hangs.
function(agendo_add_display_gtests target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT" "")
  # The emulator is how CMake 3.25's test discovery takes a launcher, for the listing and for
  # every test; later versions take the test launcher instead.
  set_target_properties(${target} PROPERTIES
    CROSSCOMPILING_EMULATOR ${AGENDO_DISPLAY_TEST_LAUNCHER}
    TEST_LAUNCHER ${AGENDO_DISPLAY_TEST_LAUNCHER})
  gtest_discover_tests(${target}
    TEST_PREFIX ${target}.
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} ${agendo_display_test_sanitizer_options})
endfunction()
