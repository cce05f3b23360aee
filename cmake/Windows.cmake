# What the Windows cross build takes instead of Debian's packages for Linux.

# gmtime_r and localtime_r, as the C runtime's thread-safe forms; no min/max macros.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS=200112L NOMINMAX WIN32_LEAN_AND_MEAN)
# GCC 12 reports -Wrestrict inside std::string's own inline code where no overlap can happen
# (GCC bug 105329); the Linux build keeps the check.
add_compile_options(-Wno-restrict)

# CLI11 and nlohmann-json are header-only: their Debian headers serve any target. Only their
# own folders are put on the include path, never the host's /usr/include.
set(Q318_WIN_HEADERS ${CMAKE_BINARY_DIR}/_deps/headers)
file(MAKE_DIRECTORY ${Q318_WIN_HEADERS})
foreach(dir CLI nlohmann)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/setup.sh")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${Q318_WIN_HEADERS}/${dir} SYMBOLIC)
endforeach()
add_library(q318_win_cli11 INTERFACE)
target_include_directories(q318_win_cli11 SYSTEM INTERFACE ${Q318_WIN_HEADERS})
add_library(CLI11::CLI11 ALIAS q318_win_cli11)
add_library(q318_win_json INTERFACE)
target_include_directories(q318_win_json SYSTEM INTERFACE ${Q318_WIN_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS q318_win_json)

# SQLite: Debian has none for mingw, so the amalgamation from a pinned, checksummed package is
# compiled into a static library (fetched once into the build folder).
set(Q318_SQLITE_DIR ${CMAKE_BINARY_DIR}/_deps/sqlite CACHE PATH "Folder with sqlite3.c and sqlite3.h")
if(NOT EXISTS ${Q318_SQLITE_DIR}/sqlite3.c)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-sqlite.sh ${Q318_SQLITE_DIR}
                  RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "The SQLite amalgamation could not be fetched into ${Q318_SQLITE_DIR}")
  endif()
endif()
enable_language(C)
add_library(q318_sqlite STATIC ${Q318_SQLITE_DIR}/sqlite3.c)
target_include_directories(q318_sqlite SYSTEM PUBLIC ${Q318_SQLITE_DIR})
target_compile_definitions(q318_sqlite PRIVATE SQLITE_DQS=0 SQLITE_ENABLE_FTS5 SQLITE_OMIT_LOAD_EXTENSION SQLITE_THREADSAFE=1)
# Third-party code: its own warnings are not ours to fix.
target_compile_options(q318_sqlite PRIVATE -w)
add_library(SQLite3::SQLite3 ALIAS q318_sqlite)
add_library(SQLite::SQLite3 ALIAS q318_sqlite)
# find_package(SQLite3) then finds the library above instead of searching the system.
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR}/windows)

# GoogleTest from Debian's sources, built by the same compiler.
if(Q318_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_deps/googletest EXCLUDE_FROM_ALL SYSTEM)
  foreach(t gtest gtest_main gmock gmock_main)
    target_compile_options(${t} PRIVATE -w)
  endforeach()
endif()
