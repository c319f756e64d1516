# The module's resources, compiled into the module's code under ":/kvmodule". The bitmaps and
# the cursor are drawn by tools/draw_resources.py.
set(kv_resource_files
  bitmaps/10002.bmp bitmaps/10003.bmp bitmaps/10004.bmp bitmaps/10005.bmp bitmaps/10006.bmp
  bitmaps/10008.bmp bitmaps/10009.bmp bitmaps/10010.bmp
  cursors/10007.cur
  dialogs/10000.json dialogs/10001.json
)
set(kv_qrc "<RCC>\n  <qresource prefix=\"/kvmodule\">\n")
foreach(file ${kv_resource_files})
  string(APPEND kv_qrc "    <file alias=\"${file}\">${CMAKE_CURRENT_LIST_DIR}/${file}</file>\n")
endforeach()
string(APPEND kv_qrc "  </qresource>\n</RCC>\n")
file(WRITE ${CMAKE_BINARY_DIR}/kvmodule_resources.qrc.in "${kv_qrc}")
configure_file(${CMAKE_BINARY_DIR}/kvmodule_resources.qrc.in ${CMAKE_BINARY_DIR}/kvmodule_resources.qrc COPYONLY)
qt_add_resources(kv_resource_sources ${CMAKE_BINARY_DIR}/kvmodule_resources.qrc OPTIONS -name kvmodule_resources)
target_sources(kvmodule PRIVATE ${kv_resource_sources})
