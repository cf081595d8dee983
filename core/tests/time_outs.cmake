# Time-outs of core tests that race writers against readers for a bounded stretch of seconds: a hang
# fails its test here instead of stalling the run. ctest reads this after the discovered tests.
set_tests_properties(RepoConcurrently.ItemFoldersMovedBetweenFoldersAreSeenByTheNextCall PROPERTIES TIMEOUT 120)
