# Windows cross build: SQLite is the static library made from the amalgamation.
if(TARGET SQLite3::SQLite3)
  set(SQLite3_FOUND TRUE)
  set(SQLITE3_FOUND TRUE)
else()
  set(SQLite3_FOUND FALSE)
endif()
