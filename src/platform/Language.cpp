#include "platform/Language.h"
