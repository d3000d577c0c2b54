# Fails when a source of the engine folders includes a header it must not:
# - a header of the GUI folders, by a path through a GUI folder
#   ("../widgets/X.h", "editor/X.h") or by the name of a GUI header;
# - a header of an engine folder above its own. ENGINE_FOLDERS lists the
#   engine's layers from the bottom up; a folder may include its own headers
#   and those of the folders before it in the list, by name or by a path
#   through that folder.
# Writes STAMP when every include passes.
#
#   cmake -DSOURCE_DIR=<src> -DENGINE_FOLDERS=<bottom,...,top> -DGUI_FOLDERS=<c,d>
#         -DSTAMP=<file> -P CheckEngineIncludes.cmake

cmake_minimum_required(VERSION 3.22)

string(REPLACE "," ";" ENGINE_FOLDERS "${ENGINE_FOLDERS}")
string(REPLACE "," ";" GUI_FOLDERS "${GUI_FOLDERS}")

set(gui_names)
foreach(folder IN LISTS GUI_FOLDERS)
    file(GLOB headers "${SOURCE_DIR}/${folder}/*.h")
    foreach(header IN LISTS headers)
        get_filename_component(name "${header}" NAME)
        list(APPEND gui_names "${name}")
    endforeach()
endforeach()

# The layer of every engine header, by name: the number of its folder in the list.
set(layer 0)
foreach(folder IN LISTS ENGINE_FOLDERS)
    file(GLOB headers "${SOURCE_DIR}/${folder}/*.h")
    foreach(header IN LISTS headers)
        get_filename_component(name "${header}" NAME)
        set("layer_of_${name}" ${layer})
    endforeach()
    set("layer_of_folder_${folder}" ${layer})
    math(EXPR layer "${layer} + 1")
endforeach()

string(REPLACE ";" "|" gui_folder_pattern "${GUI_FOLDERS}")
string(REPLACE ";" "|" engine_folder_pattern "${ENGINE_FOLDERS}")
set(gui_findings)
set(layer_findings)

foreach(folder IN LISTS ENGINE_FOLDERS)
    set(own_layer ${layer_of_folder_${folder}})
    file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")

    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")

        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
                continue()
            endif()

            set(included "${CMAKE_MATCH_1}")
            get_filename_component(name "${included}" NAME)

            if(included MATCHES "(^|/)(${gui_folder_pattern})/" OR name IN_LIST gui_names)
                list(APPEND gui_findings "  src/${shown}: #include \"${included}\"")
                continue()
            endif()

            # The layer the include reaches: the folder its path names, else
            # the folder of the header of that name (its own first).
            set(reached "")

            if(included MATCHES "(^|/)(${engine_folder_pattern})/")
                set(reached ${layer_of_folder_${CMAKE_MATCH_2}})
            elseif(EXISTS "${SOURCE_DIR}/${folder}/${name}")
                set(reached ${own_layer})
            elseif(DEFINED "layer_of_${name}")
                set(reached ${layer_of_${name}})
            endif()

            if(NOT reached STREQUAL "" AND reached GREATER own_layer)
                list(GET ENGINE_FOLDERS ${reached} above)
                list(APPEND layer_findings "  src/${shown}: #include \"${included}\" (src/${above})")
            endif()
        endforeach()
    endforeach()
endforeach()

set(report "")

if(gui_findings)
    list(JOIN gui_findings "\n" listed)
    string(REPLACE ";" ", src/" gui_folders_shown "${GUI_FOLDERS}")
    string(APPEND report "The engine includes GUI code (src/${gui_folders_shown}):\n${listed}\n")
endif()

if(layer_findings)
    list(JOIN layer_findings "\n" listed)
    string(REPLACE ";" " -> src/" layers_shown "${ENGINE_FOLDERS}")
    string(APPEND report "An engine folder includes a folder above it (the layers are src/${layers_shown}, "
                         "each including only those before it):\n${listed}\n")
endif()

if(report)
    message(FATAL_ERROR "${report}")
endif()

file(WRITE "${STAMP}" "")
