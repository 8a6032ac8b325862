
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/platform/src/LastError.cpp" "CMakeFiles/jfplatform.dir/platform/src/LastError.cpp.o" "gcc" "CMakeFiles/jfplatform.dir/platform/src/LastError.cpp.o.d"
  "/work/main/platform/src/Tick.cpp" "CMakeFiles/jfplatform.dir/platform/src/Tick.cpp.o" "gcc" "CMakeFiles/jfplatform.dir/platform/src/Tick.cpp.o.d"
  "/work/main/platform/src/Utf.cpp" "CMakeFiles/jfplatform.dir/platform/src/Utf.cpp.o" "gcc" "CMakeFiles/jfplatform.dir/platform/src/Utf.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
