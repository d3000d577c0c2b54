# Third-party dependencies, all from Debian packages.
find_package(JUCE 7.0.5 CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)

# Debian's JUCE leaves its image and codec libraries to the project.
pkg_check_modules(VORRIST_JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libpng libjpeg zlib)
pkg_check_modules(VORRIST_SNDFILE REQUIRED IMPORTED_TARGET sndfile)
# Font files are checked with FreeType before JUCE is handed their bytes.
pkg_check_modules(VORRIST_FREETYPE REQUIRED IMPORTED_TARGET freetype2)

find_path(CSOUND_INCLUDE_DIR csound.hpp PATH_SUFFIXES csound REQUIRED)
find_library(CSOUND_LIBRARY NAMES csound64 REQUIRED)

add_library(vorrist_system_deps INTERFACE)
target_include_directories(vorrist_system_deps SYSTEM INTERFACE "${CSOUND_INCLUDE_DIR}")
# Csound is built with 64-bit samples.
target_compile_definitions(vorrist_system_deps INTERFACE USE_DOUBLE=1)
target_link_libraries(vorrist_system_deps INTERFACE
    "${CSOUND_LIBRARY}"
    nlohmann_json::nlohmann_json
    PkgConfig::VORRIST_SNDFILE
    PkgConfig::VORRIST_FREETYPE
    PkgConfig::VORRIST_JUCE_SYSTEM_LIBS
    Threads::Threads
    ${CMAKE_DL_LIBS})
