# The executable's own icon images, 16 to 256 pixels square.
set(TELEPROMPTER_ICON_IMAGES
    ${PROJECT_SOURCE_DIR}/app/icons/icon_16.png
    ${PROJECT_SOURCE_DIR}/app/icons/icon_24.png
    ${PROJECT_SOURCE_DIR}/app/icons/icon_32.png
    ${PROJECT_SOURCE_DIR}/app/icons/icon_48.png
    ${PROJECT_SOURCE_DIR}/app/icons/icon_64.png
    ${PROJECT_SOURCE_DIR}/app/icons/icon_256.png)

if(WIN32)
    # Windows takes the icon group from an .ico file, packed here from the PNG images.
    add_executable(teleprompter_icon_pack ${PROJECT_SOURCE_DIR}/app/icon_pack.cpp)
    set_target_properties(teleprompter_icon_pack PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    set(TELEPROMPTER_ICON_FILE ${PROJECT_BINARY_DIR}/app/teleprompter.ico)
    add_custom_command(OUTPUT ${TELEPROMPTER_ICON_FILE}
        COMMAND teleprompter_icon_pack ${TELEPROMPTER_ICON_FILE} ${TELEPROMPTER_ICON_IMAGES}
        DEPENDS teleprompter_icon_pack ${TELEPROMPTER_ICON_IMAGES}
        VERBATIM)
    add_custom_target(teleprompter_icon DEPENDS ${TELEPROMPTER_ICON_FILE})
endif()

# Gives an executable the resources the platform layer reads back from it: on Windows the
# icon group, the version block and the manifest; elsewhere the icon images as Qt resources.
function(teleprompter_add_executable_resources target)
    set(app_dir ${PROJECT_SOURCE_DIR}/app)
    if(WIN32)
        set(rc ${app_dir}/teleprompter.rc)
        target_sources(${target} PRIVATE ${rc})
        get_filename_component(icon_dir ${TELEPROMPTER_ICON_FILE} DIRECTORY)
        set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
            INCLUDE_DIRECTORIES "${icon_dir};${app_dir}"
            OBJECT_DEPENDS "${TELEPROMPTER_ICON_FILE};${app_dir}/teleprompter.manifest")
        add_dependencies(${target} teleprompter_icon)
        if(MSVC)
            target_sources(${target} PRIVATE ${app_dir}/teleprompter.manifest)
            set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
                COMPILE_DEFINITIONS TELEPROMPTER_MANIFEST_BY_LINKER)
        endif()
    else()
        qt_add_resources(${target} teleprompter_icons
            PREFIX /icons
            BASE ${app_dir}/icons
            FILES ${TELEPROMPTER_ICON_IMAGES})
    endif()
endfunction()
