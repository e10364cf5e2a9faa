# Run by CPack between its install into the staging folder and the packing: puts the data
# folder mark beside the packaged program, so that it keeps every user's list in the user's
# data folder, root's too. A program installed by hand never gets it.
set(mark "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/${CPACK_WK_DATA_FOLDER_MARK}")
get_filename_component(folder "${mark}" DIRECTORY)
if(NOT EXISTS "${folder}/wichtelkiste")
    message(FATAL_ERROR "No program in ${folder} to put the data folder mark beside")
endif()
file(WRITE "${mark}"
     "The program beside this file keeps each user's gift list in the user's data folder,\n"
     "$XDG_DATA_HOME/wichtelkiste/ (by default ~/.local/share/wichtelkiste/), root's too.\n")
file(CHMOD "${mark}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
