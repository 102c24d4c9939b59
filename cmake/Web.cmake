# Web: the game for the browser, built with emscripten (the emscripten preset, build/web/).
#
# The libraries are WebAssembly builds of the Debian source packages the desktop uses, made and
# cached by scripts/web-deps, which writes build/web-deps.cmake with where they are. What a
# browser has no use for stays out: fontconfig (the DejaVu files ship in the bundle), epoxy
# (GL comes from emscripten's GLES 3 headers), sd-bus and the user timers (reminders are
# unavailable), the tests, the tools and the benchmarks. Everything the program reads (levels,
# config, shaders, note files, fonts) is packed into octaroll.data beside octaroll.js and
# octaroll.wasm; the page, index.html, is our own.
set(OCTAROLL_WEB_DEPS_FILE "${CMAKE_SOURCE_DIR}/build/web-deps.cmake" CACHE FILEPATH
    "Where scripts/web-deps wrote the paths of the WebAssembly libraries")
if(NOT EXISTS "${OCTAROLL_WEB_DEPS_FILE}")
    message(FATAL_ERROR "${OCTAROLL_WEB_DEPS_FILE} is missing: run scripts/web-deps first "
                        "(or scripts/web, which runs it)")
endif()
include("${OCTAROLL_WEB_DEPS_FILE}")

set(OCTAROLL_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH
    "Where the DejaVu Sans files the bundle carries are (fonts-dejavu-core)")
foreach(_font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    if(NOT EXISTS "${OCTAROLL_WEB_FONTS}/${_font}")
        message(FATAL_ERROR "${OCTAROLL_WEB_FONTS}/${_font} is missing: install fonts-dejavu-core")
    endif()
endforeach()

# WebAssembly's own exceptions: no cost until one is thrown, where emscripten's JavaScript ones
# would send every call that may throw out through JavaScript and back.
add_compile_options(-Wall -Wextra -fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# The libraries: include folders and archives from the cache, system headers to us. First of
# all, compat/: the few C++20 headers and functions emscripten's libc++ 13 lacks (<coroutine>,
# std::bit_cast, floating-point <charconv>), on top of its own; its coroutines are still the
# experimental ones, which the compiler would warn about at every use.
add_library(octaroll_web_libs INTERFACE)
target_include_directories(octaroll_web_libs SYSTEM BEFORE INTERFACE
    "${CMAKE_SOURCE_DIR}/src/platform/web/compat")
target_compile_options(octaroll_web_libs INTERFACE -Wno-deprecated-experimental-coroutine)
target_include_directories(octaroll_web_libs SYSTEM INTERFACE
    "${OCTAROLL_WEB_SDL2}/include" "${OCTAROLL_WEB_SDL2}/include/SDL2"
    "${OCTAROLL_WEB_BULLET}/include" "${OCTAROLL_WEB_SQLITE}/include"
    "${OCTAROLL_WEB_KISSFFT}/src" "${OCTAROLL_WEB_HEADERS}/include"
    "${OCTAROLL_WEB_ZLIB}/include" "${OCTAROLL_WEB_OGG}/include" "${OCTAROLL_WEB_OPUS}/include"
    "${OCTAROLL_WEB_OPUS}/include/opus" "${OCTAROLL_WEB_OPUSFILE}/include/opus")
target_link_libraries(octaroll_web_libs INTERFACE
    "${OCTAROLL_WEB_SDL2}/lib/libSDL2.a"
    "${OCTAROLL_WEB_BULLET}/lib/libBulletCollision.a" "${OCTAROLL_WEB_BULLET}/lib/libLinearMath.a"
    "${OCTAROLL_WEB_SQLITE}/lib/libsqlite3.a" "${OCTAROLL_WEB_ZLIB}/lib/libz.a"
    "${OCTAROLL_WEB_OPUSFILE}/lib/libopusfile.a" "${OCTAROLL_WEB_OPUS}/lib/libopus.a"
    "${OCTAROLL_WEB_OGG}/lib/libogg.a")
target_compile_definitions(octaroll_web_libs INTERFACE kiss_fft_scalar=float)

# kissfft is two C files, compiled with the game as a library of their own.
enable_language(C)
add_library(octaroll_kissfft STATIC
    "${OCTAROLL_WEB_KISSFFT}/src/kiss_fft.c" "${OCTAROLL_WEB_KISSFFT}/src/kiss_fftr.c")
target_compile_definitions(octaroll_kissfft PUBLIC kiss_fft_scalar=float)
target_compile_options(octaroll_kissfft PRIVATE -w)

file(GLOB_RECURSE OCTAROLL_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER OCTAROLL_SOURCES EXCLUDE REGEX
     ".*/src/app/main\\.cpp$|.*/src/platform/outside/(BusNotifier|UserTimers)\\.cpp$")
add_library(octaroll_core STATIC ${OCTAROLL_SOURCES})
target_include_directories(octaroll_core PUBLIC src)
target_link_libraries(octaroll_core PUBLIC octaroll_web_libs octaroll_kissfft)
target_compile_definitions(octaroll_core PUBLIC
    GLM_FORCE_XYZW_ONLY
    OCTAROLL_VERSION="${PROJECT_VERSION}")
# The bundle's files are at /assets, which the program takes for its source tree's.
target_compile_definitions(octaroll_core PRIVATE OCTAROLL_SOURCE_ASSETS="/assets")

add_executable(octaroll src/app/main.cpp)
target_link_libraries(octaroll PRIVATE octaroll_core)
# The window's loop is the page's: WindowHost::Run hands it over and leaves its callers' stack
# as it is, for the frames to come. Exception handling in those callers would unwind it (and
# free what they made), so they are built without.
set_source_files_properties(src/app/main.cpp src/app/Program.cpp src/app/WindowHost.cpp
                            PROPERTIES COMPILE_OPTIONS -fno-exceptions)
set(_site "${CMAKE_BINARY_DIR}/site")
set(_web "${CMAKE_SOURCE_DIR}/src/platform/web")
set_target_properties(octaroll PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${_site}" SUFFIX ".js")
# What the program reads, under the names it looks for: /assets (the program's default assets
# folder on the web) and /fonts.
target_link_options(octaroll PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString
    # What SDL's audio calls from its JavaScript, which the linker cannot see (in a file: the
    # names start with a $ that no shell may touch).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_web}/library-deps.json"
    -lidbfs.js
    "SHELL:--pre-js ${_web}/pre.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/levels.toml@/assets/levels.toml"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/config.toml@/assets/config.toml"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/shaders@/assets/shaders"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/music@/assets/music"
    "SHELL:--preload-file ${OCTAROLL_WEB_FONTS}/DejaVuSans.ttf@/fonts/DejaVuSans.ttf"
    "SHELL:--preload-file ${OCTAROLL_WEB_FONTS}/DejaVuSans-Bold.ttf@/fonts/DejaVuSans-Bold.ttf")
# The music, rendered ahead by the desktop build (scripts/web, tools/rendermusic), at
# /assets/music-cache: the page plays it from there. Without it the page plays the generated tones.
set(OCTAROLL_WEB_MUSIC "" CACHE PATH "The folder of rendered music tracks the bundle carries")
if(OCTAROLL_WEB_MUSIC)
    if(NOT IS_DIRECTORY "${OCTAROLL_WEB_MUSIC}")
        message(FATAL_ERROR "OCTAROLL_WEB_MUSIC: ${OCTAROLL_WEB_MUSIC} is not a folder")
    endif()
    file(GLOB _music CONFIGURE_DEPENDS "${OCTAROLL_WEB_MUSIC}/*.opus")
    foreach(_track ${_music})
        get_filename_component(_file "${_track}" NAME)
        target_link_options(octaroll PRIVATE
            "SHELL:--preload-file ${_track}@/assets/music-cache/${_file}")
    endforeach()
    set_property(TARGET octaroll APPEND PROPERTY LINK_DEPENDS ${_music})
else()
    message(WARNING "OCTAROLL_WEB_MUSIC is not set: the bundle plays the generated tones")
endif()
file(GLOB_RECURSE _packed CONFIGURE_DEPENDS assets/*)
set_property(TARGET octaroll APPEND PROPERTY LINK_DEPENDS ${_packed} "${_web}/pre.js" "${_web}/index.html"
                                                         "${_web}/library-deps.json")
add_custom_command(TARGET octaroll POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy "${_web}/index.html" "${_site}/index.html"
    COMMENT "The page beside the program")
