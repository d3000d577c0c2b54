# Fails when a source of a layer includes a header of a layer above it: by a
# path through a higher folder ("../editor/X.h", "widgets/X.h") or by the name
# of a header in one. Writes STAMP when every include passes.
#
# LAYERS lists the layers from the lowest up, separated by commas; a layer of
# several folders joins them with "+" ("files+opcodes,widgets,editor").
#
#   cmake -DSOURCE_DIR=<src> -DLAYERS=<a,b+c,d> -DSTAMP=<file>
#         -P CheckLayerIncludes.cmake

cmake_minimum_required(VERSION 3.22)

string(REPLACE "," ";" LAYERS "${LAYERS}")
list(LENGTH LAYERS layer_count)

if(layer_count LESS 2)
    message(FATAL_ERROR "CheckLayerIncludes: LAYERS names fewer than two layers: ${LAYERS}")
endif()

# The folders and header names of each layer, and of every layer above it.
math(EXPR last_layer "${layer_count} - 1")

foreach(index RANGE ${last_layer})
    list(GET LAYERS ${index} layer)
    string(REPLACE "+" ";" folders "${layer}")
    set(layer_${index}_folders ${folders})
    set(layer_${index}_names)

    foreach(folder IN LISTS folders)
        if(NOT IS_DIRECTORY "${SOURCE_DIR}/${folder}")
            message(FATAL_ERROR "CheckLayerIncludes: no folder ${SOURCE_DIR}/${folder}")
        endif()

        file(GLOB headers "${SOURCE_DIR}/${folder}/*.h")

        foreach(header IN LISTS headers)
            get_filename_component(name "${header}" NAME)
            list(APPEND layer_${index}_names "${name}")
        endforeach()
    endforeach()
endforeach()

set(findings)

foreach(index RANGE ${last_layer})
    set(higher_folders)
    set(higher_names)

    if(index LESS last_layer)
        math(EXPR first_higher "${index} + 1")

        foreach(higher RANGE ${first_higher} ${last_layer})
            list(APPEND higher_folders ${layer_${higher}_folders})
            list(APPEND higher_names ${layer_${higher}_names})
        endforeach()
    endif()

    if(NOT higher_folders)
        continue()
    endif()

    string(REPLACE ";" "|" higher_pattern "${higher_folders}")
    string(REPLACE ";" ", src/" higher_shown "${higher_folders}")

    foreach(folder IN LISTS layer_${index}_folders)
        file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")

        foreach(source IN LISTS sources)
            file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")

            foreach(line IN LISTS lines)
                if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
                    continue()
                endif()

                set(included "${CMAKE_MATCH_1}")
                get_filename_component(name "${included}" NAME)

                if(included MATCHES "(^|/)(${higher_pattern})/" OR name IN_LIST higher_names)
                    file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
                    list(APPEND findings
                        "  src/${shown}: #include \"${included}\" (layers above src/${folder}: src/${higher_shown})")
                endif()
            endforeach()
        endforeach()
    endforeach()
endforeach()

if(findings)
    list(JOIN findings "\n" listed)
    list(JOIN LAYERS " < " order_shown)
    message(FATAL_ERROR "A layer includes a header of a layer above it (the order is ${order_shown}):\n${listed}")
endif()

file(WRITE "${STAMP}" "")
