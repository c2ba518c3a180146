# The engine's floors and what each may use of the others: the one table both
# the libraries' links (vomarin_floor in CMakeLists.txt) and the include check
# (check_engine_includes.cmake) read, so a source can include a folder exactly
# when its library links that folder's library. A floor's sources may also
# include their own folder and the platform interfaces (platform/*.h).
set(VOMARIN_FLOORS vm gfx text audio sys)
set(VOMARIN_FLOOR_USES_vm "")
set(VOMARIN_FLOOR_USES_gfx vm)
set(VOMARIN_FLOOR_USES_text vm gfx)
set(VOMARIN_FLOOR_USES_audio vm)
set(VOMARIN_FLOOR_USES_sys vm gfx)
