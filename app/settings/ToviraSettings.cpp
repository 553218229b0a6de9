/*
 * Describes the game to the engine: fixed title and folder names, with the version and paths taken
 * from TOVIRA_ macros.
 */
#include "app/settings/ToviraSettings.h"

namespace tovira::app {

engine::ApplicationSettings ToviraSettings() {
    engine::ApplicationSettings s;
    s.title = "Tovira";
    s.version = TOVIRA_VERSION;
    s.folderName = "tovira";
    s.dataPathVariable = "TOVIRA_DATA_PATH";
    s.sourceDataDir = TOVIRA_SOURCE_DATA_DIR;
    s.buildDir = TOVIRA_BUILD_DIR;
    return s;
}

}  // namespace tovira::app
