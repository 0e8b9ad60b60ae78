# One folder, one library: every .cpp beside the headers (or in a subfolder) goes into the module's
# library, and every .cpp in <Module>/tests/ into one test binary for the module.
set(KORVANE_MODULE_TARGETS "" CACHE INTERNAL "")

function(korvane_module dir target)
  cmake_parse_arguments(M "QT" "" "PUBLIC_LIBS;PRIVATE_LIBS;DEFINITIONS;TEST_LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${dir}/(.*/)?tests/")
  if(NOT sources)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  if(M_QT)
    set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${M_PUBLIC_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  if(M_DEFINITIONS)
    target_compile_definitions(${target} PUBLIC ${M_DEFINITIONS})
  endif()
  set(KORVANE_MODULE_TARGETS ${KORVANE_MODULE_TARGETS} ${target} CACHE INTERNAL "")

  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/tests/*.cpp)
  if(tests)
    add_executable(${target}_tests ${tests})
    if(M_QT)
      set_target_properties(${target}_tests PROPERTIES AUTOMOC ON)
    endif()
    target_link_libraries(${target}_tests PRIVATE ${target} test_support ${M_PRIVATE_LIBS} ${M_TEST_LIBS})
    gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
      PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen ENVIRONMENT_MODIFICATION KORVANE_BUILD_DIR=set:${CMAKE_BINARY_DIR})
  endif()
endfunction()
