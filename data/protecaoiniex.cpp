#include "data/protecaoiniex.h"
