#include "Classes/ZBLibrary/Components/view/ZBImageOption.h"
