# Fails when a source of the engine folders includes a header of the GUI
# folders: by a path through a GUI folder ("../widgets/X.h", "editor/X.h")
# or by the name of a GUI header. Writes STAMP when every include passes.
#
#   cmake -DSOURCE_DIR=<src> -DENGINE_FOLDERS=<a,b> -DGUI_FOLDERS=<c,d>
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

string(REPLACE ";" "|" gui_folder_pattern "${GUI_FOLDERS}")
set(findings)

foreach(folder IN LISTS ENGINE_FOLDERS)
    file(GLOB sources "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")

    foreach(source IN LISTS sources)
        file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")

        foreach(line IN LISTS lines)
            if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
                continue()
            endif()

            set(included "${CMAKE_MATCH_1}")
            get_filename_component(name "${included}" NAME)

            if(included MATCHES "(^|/)(${gui_folder_pattern})/" OR name IN_LIST gui_names)
                file(RELATIVE_PATH shown "${SOURCE_DIR}" "${source}")
                list(APPEND findings "  src/${shown}: #include \"${included}\"")
            endif()
        endforeach()
    endforeach()
endforeach()

if(findings)
    list(JOIN findings "\n" listed)
    string(REPLACE ";" ", src/" gui_folders_shown "${GUI_FOLDERS}")
    message(FATAL_ERROR "The engine includes GUI code (src/${gui_folders_shown}):\n${listed}")
endif()

file(WRITE "${STAMP}" "")
