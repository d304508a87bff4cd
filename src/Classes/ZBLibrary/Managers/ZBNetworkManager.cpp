/*
 * Passes request types 0 and 1 and turns away others.
 */
#include "Classes/ZBLibrary/Managers/ZBNetworkManager.h"

bool ZBNetworkManager::filter(NetworkHeader& header) {
    return header.reqType() == 0 || header.reqType() == 1;
}
