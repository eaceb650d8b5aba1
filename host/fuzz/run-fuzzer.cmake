# Runs one fuzz target for a bounded time: cmake -DFUZZER=… -DSEEDS=… -DWORK=… -DSECONDS=… -P …
# The seeds stay as they are; new inputs go to WORK/corpus and a failing one to WORK/.
file(MAKE_DIRECTORY ${WORK}/corpus)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix=${WORK}/ ${WORK}/corpus ${SEEDS}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${status}); the input that did it is in ${WORK}/")
endif()
