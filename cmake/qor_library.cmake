# qor_library(NAME DIR [DEPS...]): one static library from every .cpp directly in DIR.
function(qor_library name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(_srcs)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # A folder whose code has not landed yet: headers only.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# qor_library_sources(NAME DIR): every .cpp directly in DIR joins the library NAME, for a folder
# that shares its layer's library with another folder.
function(qor_library_sources name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  target_sources(${name} PRIVATE ${_srcs})
endfunction()

# qor_test(NAME DIR [LIBS...]): one GoogleTest program from every *_test.cpp in DIR.
function(qor_test name dir)
  file(GLOB _srcs CONFIGURE_DEPENDS ${dir}/*_test.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE QOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QOR_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES TIMEOUT 300)
endfunction()
