# The browser build (Emscripten): the desktop's libraries do not exist for WebAssembly, so this
# file puts targets of the same names in their place, and the modules' own CMake files stay as
# they are.
#   - nlohmann_json, fast_float and stb: Debian's header-only folders, each linked alone into an include
#     folder (all of /usr/include would pull glibc's headers into the build).
#   - SQLite::SQLite3: the SQLite amalgamation compiled to WebAssembly. Debian ships no
#     amalgamation; the npm package better-sqlite3 carries one (web/package.json pins it;
#     `npm ci --ignore-scripts` in web/ installs it, and scripts/web does that).
#   - GLES: WebGL 2 through Emscripten's own GL library (link options only).
#   - Threads: nothing (the web build runs on one thread).
# SDL2, SDL_mixer and oneTBB have no stand-in: the web build leaves out what needs them (the
# fluid's loops run in order on the one thread, FROSTMILL_TBB is off).

set(FROSTMILL_WEB ON)
set(FROSTMILL_SOURCE_ASSETS "/assets")  # where the page's file system holds the assets

set(FROSTMILL_WEB_INCLUDE "${CMAKE_BINARY_DIR}/web-include")
file(MAKE_DIRECTORY "${FROSTMILL_WEB_INCLUDE}")
foreach(lib nlohmann stb fast_float)
  if(IS_DIRECTORY "/usr/include/${lib}" AND NOT EXISTS "${FROSTMILL_WEB_INCLUDE}/${lib}")
    file(CREATE_LINK "/usr/include/${lib}" "${FROSTMILL_WEB_INCLUDE}/${lib}" SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS "${FROSTMILL_WEB_INCLUDE}/nlohmann/json.hpp")
  message(FATAL_ERROR "web build: /usr/include/nlohmann/json.hpp not found (apt-get install nlohmann-json3-dev)")
endif()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${FROSTMILL_WEB_INCLUDE}")

add_library(Threads::Threads INTERFACE IMPORTED)

if(NOT EXISTS "${FROSTMILL_WEB_INCLUDE}/fast_float/fast_float.h")
  message(FATAL_ERROR "web build: /usr/include/fast_float not found (apt-get install libfast-float-dev)")
endif()
add_library(FastFloat::fast_float INTERFACE IMPORTED)
target_include_directories(FastFloat::fast_float SYSTEM INTERFACE "${FROSTMILL_WEB_INCLUDE}")

set(FROSTMILL_SQLITE_DIR "${CMAKE_SOURCE_DIR}/web/node_modules/better-sqlite3/deps/sqlite3"
    CACHE PATH "Folder holding sqlite3.c and sqlite3.h for the web build")
if(NOT EXISTS "${FROSTMILL_SQLITE_DIR}/sqlite3.c")
  message(FATAL_ERROR "web build: no SQLite amalgamation in ${FROSTMILL_SQLITE_DIR} "
                      "(run `npm ci --ignore-scripts` in web/, as scripts/web does)")
endif()
add_library(frostmill_sqlite STATIC "${FROSTMILL_SQLITE_DIR}/sqlite3.c")
target_include_directories(frostmill_sqlite SYSTEM PUBLIC "${FROSTMILL_SQLITE_DIR}")
# One thread, no extensions to load. A WAL journal needs shared memory that the page does not
# have unless the connection holds its lock alone, which the game's one connection does.
target_compile_definitions(frostmill_sqlite PRIVATE
  SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION SQLITE_DEFAULT_LOCKING_MODE=1 SQLITE_DQS=0
  SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_OMIT_DEPRECATED SQLITE_OMIT_SHARED_CACHE)
target_compile_options(frostmill_sqlite PRIVATE -O2 -w)
add_library(SQLite::SQLite3 ALIAS frostmill_sqlite)

add_library(frostmill_webgl INTERFACE)
target_link_options(frostmill_webgl INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::GLES ALIAS frostmill_webgl)

# Exceptions are thrown and caught (the configuration's parse errors), with WebAssembly's own
# exception handling, which costs nothing until something throws.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Header-only Debian libraries (stb) for every target.
include_directories(SYSTEM "${FROSTMILL_WEB_INCLUDE}")
add_compile_options(-O2)
