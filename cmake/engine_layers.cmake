# The engine's libraries and what each may use of the others: the one table
# both the libraries' links (vomarin_layer in CMakeLists.txt) and the include
# check (check_engine_includes.cmake) read, so a source can include a folder
# exactly when its library links that folder's library. A layer's sources may
# include its own folders, the folders of what it uses and the platform
# interfaces (platform/*.h), and of the system only the C++ standard library.
#
# The floors: the portable engine below its front door. Their sources also
# call nothing of the system (cmake/engine_boundary.h).
set(VOMARIN_FLOORS vm gfx text audio sys)
set(VOMARIN_USES_vm "")
set(VOMARIN_USES_gfx vm)
set(VOMARIN_USES_text vm gfx)
set(VOMARIN_USES_audio vm)
set(VOMARIN_USES_sys vm gfx)
# Above the floors: what the debugger and the tools share about scripts, the
# engine's front door (with the player's layer, which the frame and the main
# window call), the debugger.
set(VOMARIN_LAYERS ${VOMARIN_FLOORS} script engine debugger)
set(VOMARIN_USES_script tools/lib)
set(VOMARIN_FOLDERS_engine engine app/player)
set(VOMARIN_USES_engine vm gfx text audio sys script platform/shared platform/codec platform/replay)
set(VOMARIN_FOLDERS_debugger app/debugger)
set(VOMARIN_USES_debugger vm engine script tools/lib platform/shared platform/replay)
# The libraries of the folders a layer may use that are no layer of this table.
set(VOMARIN_LIBRARY_OF_tools/lib vomarin_toolkit)
set(VOMARIN_LIBRARY_OF_platform/shared vomarin_shared)
set(VOMARIN_LIBRARY_OF_platform/codec vomarin_codec)
set(VOMARIN_LIBRARY_OF_platform/replay vomarin_replay)

# The folders of a layer (by default the folder of its name).
function(vomarin_layer_folders name out)
  if(DEFINED VOMARIN_FOLDERS_${name})
    set(${out} ${VOMARIN_FOLDERS_${name}} PARENT_SCOPE)
  else()
    set(${out} ${name} PARENT_SCOPE)
  endif()
endfunction()
