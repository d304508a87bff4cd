#pragma once

#include "Classes/ZBLibrary/Managers/NetworkManager.h"

// The image manager's downloader: it accepts every finished picture download (codes 0 and 1) and nothing else.
class ZBNetworkManager : public NetworkManager {
public:
    bool filter(NetworkHeader& header) override;
};
