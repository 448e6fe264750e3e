# Regression tests for configurations found by fuzzing (fuzz/fuzz_game_config.cpp).
frostmill_test(NAME test_config_regressions SOURCES config_regression_test.cpp LIBS frostmill_game frostmill_test_game)
target_compile_definitions(test_config_regressions PRIVATE
  FROSTMILL_FUZZ_REGRESSIONS="${PROJECT_SOURCE_DIR}/fuzz/regressions")
