# agendo_add_offscreen_gtests(target): every test of a GoogleTest program as a test of its own,
# its widgets drawn offscreen and the keyring left alone. The test discovery splits a property's
# value at each semicolon, so each variable goes in a property of its own.
function(agendo_add_offscreen_gtests target)
  gtest_discover_tests(${target}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "AGENDO_SCOUTRY_KEYRING=set:off")
endfunction()
