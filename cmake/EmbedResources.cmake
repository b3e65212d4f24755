# Embeds every file of a folder into a C++ source as byte arrays, looked up by
# the file's name without extension (resources/ERRORFILE.ini -> "ERRORFILE").
function(mireva_embed_resources target folder)
  file(GLOB files CONFIGURE_DEPENDS ${folder}/*)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFOLDER=${folder}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedResourcesRun.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedResourcesRun.cmake
    COMMENT "Embedding resources of ${folder}")
  target_sources(${target} PRIVATE ${out})
endfunction()
