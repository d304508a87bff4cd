#include "Classes/ZBLibrary/Components/view/ZBImageProtocol.h"
