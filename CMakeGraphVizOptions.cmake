# What `cmake --graphviz` draws for docs/architecture.svg: our libraries and
# programs, without Qt and the system's libraries, tests, benchmarks or fuzzers.
set(GRAPHVIZ_GRAPH_NAME "Orvane")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS "_autogen$" "^resources_other_files$" "^resources_resources_")
