# Unity builds of the non-test targets (scripts/test.sh turns them on): the sources of one folder are
# compiled eight to a unit, so the game's headers and the library templates they instantiate are
# compiled once per batch instead of once per file. A batch never mixes folders.
option(IDLEPARK_UNITY "Compile the library sources in batches, one folder per batch" OFF)
set(IDLEPARK_UNITY_BATCH 8)
# Sources whose file-local names clash with another's of the same folder; compiled on their own.
set(IDLEPARK_UNITY_LIB_SKIP config/tables.cpp economy/award_system.cpp economy/welfare_system.cpp
    engine/tween.cpp facilities/ambience_popup.cpp facilities/employee_popup.cpp
    facilities/employee_system.cpp facilities/game_gain_event.cpp facilities/hospitality_popup.cpp
    host/tap.cpp minigame/level_popup.cpp net/net_system.cpp net/ranking_popup.cpp net/ranking_system.cpp
    park/map_obj.cpp tutorial/ambience_guide.cpp)

# Every target defined in a folder and its subfolders.
function(idle_targets_under dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    idle_targets_under(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Groups the C++ sources of every library, and of every program outside tests/ (the test binaries have
# their own setting), by folder, in batches of IDLEPARK_UNITY_BATCH.
function(idle_unity_all)
  if(NOT IDLEPARK_UNITY)
    return()
  endif()
  list(TRANSFORM IDLEPARK_UNITY_LIB_SKIP PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE skip)
  idle_targets_under(${CMAKE_SOURCE_DIR} targets)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(unity ${t} UNITY_BUILD)
    get_target_property(srcdir ${t} SOURCE_DIR)
    if(unity OR NOT (type STREQUAL "STATIC_LIBRARY" OR (type STREQUAL "EXECUTABLE" AND
                                                         NOT srcdir MATCHES "^${CMAKE_SOURCE_DIR}/tests")))
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    list(FILTER srcs INCLUDE REGEX "\\.(cpp|cc)$")
    list(SORT srcs)
    foreach(s ${srcs})
      get_filename_component(s ${s} ABSOLUTE BASE_DIR ${srcdir})
      # Generated sources (the protobuf code) repeat file-local tables under the same names.
      string(FIND "${s}" "${CMAKE_BINARY_DIR}/" generated)
      if(s IN_LIST skip OR generated EQUAL 0)
        continue()
      endif()
      get_filename_component(d ${s} DIRECTORY)
      file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${d})
      string(MAKE_C_IDENTIFIER "${key}" key)
      if(NOT DEFINED n_${t}_${key})
        set(n_${t}_${key} 0)
      endif()
      math(EXPR batch "${n_${t}_${key}} / ${IDLEPARK_UNITY_BATCH}")
      math(EXPR n_${t}_${key} "${n_${t}_${key}} + 1")
      set_source_files_properties(${s} TARGET_DIRECTORY ${t} PROPERTIES UNITY_GROUP "${key}_${batch}")
    endforeach()
    set_target_properties(${t} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  endforeach()
endfunction()
