# Included by CTest once test_play's tests are discovered. These end-to-end runs of qor-headless
# are the suite's longest tests and its last ones in order, so a fresh build (no times of an
# earlier run to go by) would start them last and wait for them alone at the end: they go first.
foreach(t IN LISTS test_play_TESTS)
  set_tests_properties("${t}" PROPERTIES COST 1000)
endforeach()
