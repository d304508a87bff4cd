#include "Classes/ZBLibrary/Components/view/RichView/ZBTextAttribute.h"
