# Fails when the loader's test binary holds code of the processor or of
# Csound: the loader reads documents without either.
#
#   cmake -DBINARY=<vorrist_loader_tests> -DNM=<nm> -P CheckLoaderLink.cmake

cmake_minimum_required(VERSION 3.22)

execute_process(COMMAND "${NM}" -C --defined-only "${BINARY}"
                OUTPUT_VARIABLE symbols RESULT_VARIABLE result)

if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} could not read ${BINARY}")
endif()

string(REGEX MATCHALL "[^\n]*(EngineProcessor::|VorristPluginProcessor::|csoundCreate|Csound::Csound)[^\n]*" found "${symbols}")

if(found)
    list(LENGTH found count)
    list(SUBLIST found 0 10 shown)
    list(JOIN shown "\n" shown)
    message(FATAL_ERROR "The loader's tests link ${count} symbols of the processor or Csound, among them:\n${shown}")
endif()

message(STATUS "The loader's tests link no processor or Csound code")
